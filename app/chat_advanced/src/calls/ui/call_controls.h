#pragma once
// The call page's controls for each phase: accept, message and decline while a call rings,
// close and leave a voicemail after an unanswered one, and during a call the six round controls
// in their box with the drawer that tucks them away over video. They call the engine's
// operations and ask what the member must decide (a voicemail, recording the video too).
#include "chat_advanced/src/calls/ui/call_drawer.h"
#include "chat_advanced/src/calls/ui/call_round.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

class QGridLayout;
class QVBoxLayout;
class QWidget;

namespace velto {

class CallDrawerHandle;
class PageTask;
class VeltoCalls;
struct CallState;

// The mute and speaker controls of the state, also those of the screen-share form; `small` for
// the smaller circles.
CallRoundParts muteParts(VeltoCalls& calls, const CallState& state, bool small);
CallRoundParts speakerParts(VeltoCalls& calls, const CallState& state, bool small);

class CallControls : public QObject {
public:
    // Lays the controls into `column` of `page`.
    CallControls(VeltoCalls& calls, QWidget* page, QVBoxLayout* column);

    CallDrawer& drawer() { return *drawer_; }
    // The voicemail question after an unanswered hang-up is up.
    bool prompting() const { return prompting_; }

    void redraw(const CallState& state);
    void hangUp();
    QCoro::Task<> toggleVideo();

private:
    QWidget* makeRingingControls();
    QWidget* makeVoicemailControls();
    QWidget* makeCallControls();
    // The six call controls stand in one row over video, else in two rows of three.
    void place(bool inRow);
    std::vector<QWidget*> inOrder() const;
    void redrawRounds(const CallState& state);
    void close();
    void decline();
    QCoro::Task<> askVoicemail();
    QCoro::Task<> leaveVoicemail();

    VeltoCalls& calls_;
    QWidget* page_;
    bool prompting_ = false;
    CallDrawer* drawer_ = nullptr;
    QWidget* ringing_ = nullptr;
    QWidget* voicemail_ = nullptr;
    QWidget* controls_ = nullptr;
    QWidget* bottomGap_ = nullptr;
    ControlsBox* box_ = nullptr;
    CallRound* mute_ = nullptr;
    CallRound* speaker_ = nullptr;
    CallRound* video_ = nullptr;
    CallRound* flip_ = nullptr;
    CallRound* more_ = nullptr;
    CallRound* hangUpRound_ = nullptr;
    CallDrawerHandle* handle_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::optional<bool> inRow_;
    PageTask* accept_ = nullptr;
    PageTask* message_ = nullptr;
    PageTask* hangingUp_ = nullptr;
    PageTask* voicemailTask_ = nullptr;
    PageTask* videoTask_ = nullptr;
    PageTask* moreTask_ = nullptr;
};

}  // namespace velto
