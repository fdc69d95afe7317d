#pragma once
// The full-screen page of the one call the engine carries: who it is with, how it connects, the
// talk time, who records or is muted, and the round controls of each phase. It owns no call
// state: it reads the engine on every change and calls its operations. showCallPage opens it
// (never twice); a page closed during a call leaves the still-on-the-call banner behind. The
// page is a frame over its parts: the call screen, the call controls with their drawer, and
// the compact and screen-share forms, which stand alone while they are up.
#include "chat_advanced/src/calls/ui/call_drawer.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace velto {

class CallControls;
class CallScreen;
class CompactCallView;
class PageTask;
class SharedScreenView;
class VeltoCalls;

namespace callPages {
inline const QString call = QStringLiteral("call");
}  // namespace callPages

// Puts the call page into the route registry.
void registerCallPages();
// The call page inside the selfie frame, which is on while the page wants it (CallPage::framed).
QWidget* makeFramedCallPage(QWidget* parent);

// Opens the call page on the context's navigator, else the root one; nothing while it is up.
QCoro::Task<> showCallPage(const QWidget* context = nullptr);

// Declines the ringing call with one of two short lines sent to the caller's chat.
QCoro::Task<> declineWithMessage(const QWidget* context);

class CallPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds buzzEvery{2};
    static constexpr std::chrono::seconds closesAfter{2};
    // Over video the controls tuck away after this long untouched.
    static constexpr std::chrono::seconds keepOpenFor{CallDrawer::keepOpenFor};
    static constexpr std::chrono::milliseconds drawerFlight{CallDrawer::flight};

    // True exactly while the page is pushed.
    static ValueNotifier<bool>& showing();
    // Set by a platform layer that shows the app as a small picture; the page then takes its
    // compact form. Nothing in this desktop app sets it.
    static ValueNotifier<bool>& pictureInPicture();

    explicit CallPage(QWidget* parent = nullptr);
    ~CallPage() override;

    // For tests: whether the ring buzz runs and how often it buzzed.
    bool buzzing() const { return buzz_.isActive(); }
    int buzzes() const { return buzzes_; }
    QString statusText() const;
    // The quality line's words, empty while it is hidden.
    QString qualityText() const;
    // The compact form's words, empty while it is not shown or shows a picture.
    QString compactText() const;
    // The drawer's animation: 0 with the controls out, 1 tucked into the handle.
    double drawerValue() const;
    // The selfie frame is on while my camera is on during the call, in the normal and the
    // screen-share forms.
    bool framed() const { return framed_; }

signals:
    void framedChanged(bool framed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The compact and the screen-share forms stand alone: what the normal form shows is put
    // away while one of them is up.
    enum class Form { normal, compact, screen };

    void changed();
    void redraw();
    void takeForm(Form form);
    QCoro::Task<> askShowVideo();
    QCoro::Task<> chooseQuality();

    VeltoCalls& calls_;
    Timer buzz_;
    Timer autoClose_;
    int buzzes_ = 0;
    bool framed_ = false;
    bool opened_ = false;
    bool askingVideo_ = false;
    int videoStartsSeen_ = 0;
    Form form_ = Form::normal;
    QList<QPointer<QWidget>> putAway_;
    CallScreen* screen_ = nullptr;
    CallControls* controls_ = nullptr;
    CompactCallView* compact_ = nullptr;
    SharedScreenView* sharedScreen_ = nullptr;
    PageTask* qualityTask_ = nullptr;
    PageTask* showVideoTask_ = nullptr;
};

}  // namespace velto
