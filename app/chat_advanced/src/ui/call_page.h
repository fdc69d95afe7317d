#pragma once
// The full-screen page of the one call the engine carries: who it is with, how it connects, the
// talk time, who records or is muted, and the round controls of each phase. It owns no call
// state: it reads the engine on every change and calls its operations. showCallPage opens it
// (never twice); a page closed during a call leaves the still-on-the-call banner behind.
#include "chat_advanced/src/ui/call_round.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velto {

class CallDrawerHandle;
class CallRouteLine;
class CallSelfView;
class CallVideoView;
class MemberPicture;
class PageTask;
class VeltoCalls;
struct CallState;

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

// Where a control of the drawer stands as it flies into the handle: its offset from its place,
// its scale, its turn (radians) and its opacity. `index` counts the controls in display order,
// `value` runs from 0 (out) to 1 (tucked), `toHandle` goes from the control's centre to the
// handle's.
struct DrawerPose {
    QPointF offset;
    double scale = 1;
    double turn = 0;
    double opacity = 1;
};
DrawerPose drawerPose(int index, double value, QPointF toHandle);
// The handle's scale as the controls arrive or leave.
double handleSwell(double value);

class CallPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds buzzEvery{2};
    static constexpr std::chrono::seconds closesAfter{2};
    // Over video the controls tuck away after this long untouched.
    static constexpr std::chrono::seconds keepOpenFor{5};
    static constexpr std::chrono::milliseconds drawerFlight{900};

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
    double drawerValue() const { return drawer_; }
    // The selfie frame is on while my camera is on during the call, in the normal and the
    // screen-share forms.
    bool framed() const { return framed_; }

signals:
    void framedChanged(bool framed);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void redraw();
    void placeControls(bool inRow);
    void redrawScreen(const CallState& state);
    void redrawControls(const CallState& state);
    // The control drawer over video: tucked into its handle, or out for a while.
    void toggleDrawer();
    void keepOpen();
    void tuck(bool animated = true);
    void untuck();
    // Runs the drawer's animation towards `target` on the project clock.
    void animateDrawer(double target);
    void drawerMoved();
    // Whether the phase has the call controls (the drawer's or the page's own).
    bool controlsShown() const;
    QCoro::Task<> toggleVideo();
    // Over video the heading leaves room for the self view where the two would meet.
    void fitHeading();
    // The compact form: their picture, else my camera, else the name and talk time.
    void redrawCompact(const CallState& state);
    QCoro::Task<> askShowVideo();
    QCoro::Task<> chooseQuality();
    // Runs a sheet of the page with the controls held out until it closes.
    QCoro::Task<> withControlsOut(QCoro::Task<> sheet);
    QWidget* makeRingingControls();
    QWidget* makeVoicemailControls();
    QWidget* makeCallControls();
    void close();
    void decline();
    void hangUp();
    QCoro::Task<> askVoicemail();
    QCoro::Task<> leaveVoicemail();

    VeltoCalls& calls_;
    std::optional<QString> nickname_;
    bool prompting_ = false;  // the voicemail question after an unanswered hang-up is up
    Timer buzz_;
    Timer autoClose_;
    Timer keepOpen_;
    bool tucked_ = false;
    bool framed_ = false;
    double drawer_ = 0;
    double drawerTarget_ = 0;
    double drawerFrom_ = 0;
    // The compact and the screen-share forms stand alone: what the normal form shows is put
    // away while one of them is up.
    enum class Form { normal, compact, screen };
    Form form_ = Form::normal;
    QList<QPointer<QWidget>> putAway_;
    qint64 drawerAt_ = 0;
    Timer drawerTick_;
    bool opened_ = false;
    QWidget* flight_ = nullptr;
    bool sheetOpen_ = false;
    bool lastOverVideo_ = false;
    bool askingVideo_ = false;
    int videoStartsSeen_ = 0;
    int buzzes_ = 0;
    QString lastStatus_;
    QStringList pillWords_;

    QHBoxLayout* heading_ = nullptr;
    QWidget* shrink_ = nullptr;
    QWidget* balance_ = nullptr;
    QWidget* infoBox_ = nullptr;
    QLabel* name_ = nullptr;
    CallRouteLine* route_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* flashing_ = nullptr;
    QLabel* flashingStatus_ = nullptr;
    QLabel* recording_ = nullptr;
    QWidget* pills_ = nullptr;
    QAbstractButton* quality_ = nullptr;
    MemberPicture* picture_ = nullptr;
    CallVideoView* far_ = nullptr;
    QWidget* compact_ = nullptr;
    CallVideoView* compactPicture_ = nullptr;
    QLabel* compactWords_ = nullptr;
    QWidget* screen_ = nullptr;
    QLabel* screenHeading_ = nullptr;
    CallVideoView* screenPicture_ = nullptr;
    CallRound* screenMute_ = nullptr;
    CallRound* screenSpeaker_ = nullptr;
    CallSelfView* self_ = nullptr;
    QWidget* ringing_ = nullptr;
    QWidget* voicemail_ = nullptr;
    QWidget* controls_ = nullptr;
    QWidget* bottomGap_ = nullptr;
    CallRound* mute_ = nullptr;
    CallRound* speaker_ = nullptr;
    CallRound* video_ = nullptr;
    CallRound* flip_ = nullptr;
    CallRound* more_ = nullptr;
    CallDrawerHandle* handle_ = nullptr;
    CallRound* hangUpRound_ = nullptr;
    // The six call controls stand in one row over video, else in two rows of three.
    QGridLayout* controlsGrid_ = nullptr;
    std::optional<bool> controlsInRow_;
    PageTask* accept_ = nullptr;
    PageTask* message_ = nullptr;
    PageTask* hangingUp_ = nullptr;
    PageTask* voicemailTask_ = nullptr;
    PageTask* videoTask_ = nullptr;
    PageTask* moreTask_ = nullptr;
    PageTask* qualityTask_ = nullptr;
    PageTask* showVideoTask_ = nullptr;
};

}  // namespace velto
