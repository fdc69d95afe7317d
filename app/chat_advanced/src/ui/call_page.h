#pragma once
// The full-screen page of the one call the engine carries: who it is with, how it connects, the
// talk time, who records or is muted, and the round controls of each phase. It owns no call
// state: it reads the engine on every change and calls its operations. showCallPage opens it
// (never twice); a page closed during a call leaves the still-on-the-call banner behind.
#include "chat_advanced/src/ui/call_round.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace velto {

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
    static constexpr std::chrono::seconds keepOpenFor{5};

    // True exactly while the page is pushed.
    static ValueNotifier<bool>& showing();

    explicit CallPage(QWidget* parent = nullptr);
    ~CallPage() override;

    // For tests: whether the ring buzz runs and how often it buzzed.
    bool buzzing() const { return buzz_.isActive(); }
    int buzzes() const { return buzzes_; }
    QString statusText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    void redraw();
    void redrawControls(const CallState& state);
    // The control drawer over video: tucked into its handle, or out for a while.
    void toggleDrawer();
    void keepOpen();
    QCoro::Task<> toggleVideo();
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
    bool sheetOpen_ = false;
    bool lastOverVideo_ = false;
    int buzzes_ = 0;
    QString lastStatus_;
    QStringList pillWords_;

    QLabel* name_ = nullptr;
    CallRouteLine* route_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* flashing_ = nullptr;
    QLabel* flashingStatus_ = nullptr;
    QLabel* recording_ = nullptr;
    QWidget* pills_ = nullptr;
    MemberPicture* picture_ = nullptr;
    CallVideoView* far_ = nullptr;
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
    CallRound* handle_ = nullptr;
    PageTask* accept_ = nullptr;
    PageTask* message_ = nullptr;
    PageTask* hangingUp_ = nullptr;
    PageTask* voicemailTask_ = nullptr;
    PageTask* videoTask_ = nullptr;
    PageTask* moreTask_ = nullptr;
};

}  // namespace velto
