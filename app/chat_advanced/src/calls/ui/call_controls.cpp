/*
 * Builds three groups of controls in one column and shows the group that fits the call's phase.
 * The constructor makes every widget once; after that redraw carries a CallState into them,
 * choosing first the grid's form, then the looks of the rounds, then which group is visible.
 * Presses go the other way: simple ones call the engine directly, while those that must ask or
 * wait start a PageTask whose coroutine does the asking. Since the call can change during such a
 * wait, the coroutines copy what they need beforehand or check the state again afterwards. The
 * drawer shares the box, the handle and the tab order with the grid, so the order of construction
 * matters.
 */
#include "chat_advanced/src/calls/ui/call_controls.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "chat_advanced/src/calls/ui/call_drawer_handle.h"
#include "chat_advanced/src/calls/ui/call_more_sheet.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_round.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString closeWord = QStringLiteral("Close");
// Shared by the button of the ended call and the filled button of the dialog after a hang-up, so
// both offer the same thing in the same words.
const QString leaveVoicemailWords = QStringLiteral("Leave a voicemail");

}  // namespace

// The icon and `on` show how things stand, while the label and tooltip name what a press will do:
// muted gives mic_off with "Unmute". The action reads the engine's state at the press instead of
// the `state` drawn here, so a round drawn a moment ago still flips the current value. It holds
// `calls` by reference, so the engine must outlive the round that gets these parts.
CallRoundParts muteParts(VeltoCalls& calls, const CallState& state, bool small) {
    return {.icon = state.muted ? QStringLiteral("mic_off") : QStringLiteral("mic"),
            .label = state.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
            .action = [&calls] { calls.media().setMuted(!calls.state().muted); },
            .on = state.muted,
            .small = small,
            .tooltip = state.muted ? QStringLiteral("Unmute your microphone") : QStringLiteral("Mute your microphone"),
            .toggled = state.muted};
}

// Unlike mute, the label stays "Speaker" in both states; the icon, `on` and the tooltip tell them
// apart. With the speaker off, the icon is the ear and the tooltip offers the speaker.
CallRoundParts speakerParts(VeltoCalls& calls, const CallState& state, bool small) {
    return {.icon = state.speakerOn ? QStringLiteral("volume_up") : QStringLiteral("hearing"),
            .label = QStringLiteral("Speaker"),
            .action = [&calls] { calls.media().setSpeaker(!calls.state().speakerOn); },
            .on = state.speakerOn,
            .small = small,
            .tooltip = state.speakerOn ? QStringLiteral("Switch to the earpiece") : QStringLiteral("Switch to speaker"),
            .toggled = state.speakerOn};
}

// The page is the QObject parent, so these controls and their connections go when it goes.
// makeCallControls has to run before the CallDrawer is made, because it sets the box_ that the
// drawer is given.
CallControls::CallControls(VeltoCalls& calls, QWidget* page, QVBoxLayout* column)
    : QObject(page), calls_(calls), page_(page) {
    const Theme& theme = Theme::of(page);
    ringing_ = makeRingingControls();
    column->addWidget(ringing_);
    voicemail_ = makeVoicemailControls();
    column->addWidget(voicemail_);
    // The controls with their drawer handle, whose pill stands 12 under them.
    auto* drawer = new QWidget(page);
    QVBoxLayout* drawerColumn = flushColumn(drawer);
    controls_ = makeCallControls();
    controls_->setParent(drawer);
    drawerColumn->addWidget(controls_);
    handle_ = new CallDrawerHandle(drawer);
    handle_->hide();
    // The pill starts some way down inside the handle widget, so that offset comes off the gap.
    // For a pill 4 below the handle's top, a wanted distance of 12 leaves a spacing of 8.
    drawerColumn->addSpacing(theme.metrics.spacing.m - handle_->pill().top());
    drawerColumn->addWidget(handle_, 0, Qt::AlignHCenter);
    column->addWidget(drawer);
    drawer_ = new CallDrawer(calls_, page, controls_, box_, handle_);
    // The first place() ran inside makeCallControls, when drawer_ was still null, and could not
    // pass the order on. Without this call the drawer would have no order until the form next
    // changes.
    drawer_->setOrder(inOrder());
    connect(handle_, &CallDrawerHandle::toggleWanted, this, [this] { drawer_->toggle(); });
    connect(handle_, &CallDrawerHandle::tuckWanted, this, [this] { drawer_->tuck(); });
    connect(handle_, &CallDrawerHandle::untuckWanted, this, [this] { drawer_->untuck(); });
    bottomGap_ = new QWidget(page);
    column->addWidget(bottomGap_);
}

// Decline acts at once, while the other two start tasks because they may have to ask something
// first.
QWidget* CallControls::makeRingingControls() {
    auto* box = new QWidget(page_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    accept_ = new PageTask(this, QStringLiteral("call answer"), [this]() -> QCoro::Task<> {
        // A copy, not a reference: the question below can stay up for a while, and the check after
        // it must compare with the call that was ringing at the press.
        const CallState state = calls_.state();
        auto asking = guarded(this, CallScreens::host().appearOnlineFirst(page_, state.peerUserId, QStringLiteral("answer"),
                                                                              nameOr(state.peerName, QStringLiteral("them"))));
        if (!co_await asking) co_return;
        // The caller may have given up while the question was open, or another call may have taken
        // its place. Accepting goes on only if the engine still holds the same call id in the
        // ringing phase; otherwise the answer is dropped silently.
        if (!state.callId || !calls_.state().still(*state.callId, CallPhase::ringing)) co_return;
        auto accepting = guarded(this, calls_.accept());
        co_await accepting;
    });
    message_ = new PageTask(this, QStringLiteral("call decline with a message"), [this]() -> QCoro::Task<> {
        auto declining = guarded(this, declineWithMessage(page_));
        co_await declining;
    });
    // Equal stretches before, between and after the rounds spread the three evenly over whatever
    // width the page has.
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call_end"),
                                  .label = QStringLiteral("Decline"),
                                  .action = [this] { decline(); },
                                  .colour = QColor::fromRgba(callColours::hangUp)},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("message"),
                                  .label = QStringLiteral("Message"),
                                  .action = [this] { message_->start(); },
                                  .colour = QColor::fromRgba(callColours::message),
                                  .tooltip = QStringLiteral("Decline with a message")},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call"),
                                  .label = QStringLiteral("Accept"),
                                  .action = [this] { accept_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

// Close just leaves the page, as the call is already over. The voicemail button runs
// leaveVoicemail, which closes the page itself when it is done.
QWidget* CallControls::makeVoicemailControls() {
    auto* box = new QWidget(page_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    voicemailTask_ = new PageTask(this, QStringLiteral("call voicemail"), [this] { return leaveVoicemail(); });
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("close"), .label = closeWord, .action = [this] { close(); }}, box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("voicemail"),
                                  .label = leaveVoicemailWords,
                                  .action = [this] { voicemailTask_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

QWidget* CallControls::makeCallControls() {
    const Theme& theme = Theme::of(page_);
    auto* holder = new QWidget(page_);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    box_ = new ControlsBox(holder);
    // On a wide page the box stops growing at 440 and stands in the middle of its holder; on a
    // narrower one it fills the width.
    box_->setMaximumWidth(440);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->addWidget(box_);
    grid_ = new QGridLayout(box_);
    grid_->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                              theme.metrics.spacing.l);
    grid_->setVerticalSpacing(theme.metrics.spacing.xl);
    // Their looks follow the engine (redraw).
    speaker_ = new CallRound({.icon = QStringLiteral("hearing"), .label = QStringLiteral("Speaker")}, box_);
    video_ = new CallRound({.icon = QStringLiteral("videocam_off"), .label = QStringLiteral("Video")}, box_);
    mute_ = new CallRound({.icon = QStringLiteral("mic"), .label = QStringLiteral("Mute")}, box_);
    more_ = new CallRound({.icon = QStringLiteral("more_vert"), .label = QStringLiteral("More")}, box_);
    flip_ = new CallRound({.icon = QStringLiteral("switch_camera"), .label = QStringLiteral("Flip")}, box_);
    // The tasks are made once here and merely started by the rounds. The rounds get new parts on
    // each redraw, so a task belonging to an action would not last.
    videoTask_ = new PageTask(this, QStringLiteral("call video"), [this] { return toggleVideo(); });
    moreTask_ = new PageTask(this, QStringLiteral("call more"), [this]() -> QCoro::Task<> {
        auto showing = drawer_->withControlsOut(showCallMore(page_));
        co_await showing;
    });
    hangingUp_ = new PageTask(this, QStringLiteral("call hang up"), [this] { return askVoicemail(); });
    hangUpRound_ = new CallRound({.icon = QStringLiteral("call_end"),
                                  .label = QStringLiteral("End"),
                                  .action = [this] { hangUp(); },
                                  .colour = QColor::fromRgba(callColours::hangUp),
                                  .tooltip = QStringLiteral("Hang up")},
                                 box_);
    // Puts the six rounds into the grid for the first time, in two rows. This works because inRow_
    // is still empty, which differs from false.
    place(false);
    return holder;
}

// Before the first place() an empty inRow_ counts as two rows. The hang-up round comes last in
// both forms, and this one list feeds the grid, the tab order and the drawer, so the three cannot
// disagree.
std::vector<QWidget*> CallControls::inOrder() const {
    if (inRow_.value_or(false)) return {mute_, speaker_, video_, flip_, more_, hangUpRound_};
    return {speaker_, video_, mute_, more_, flip_, hangUpRound_};
}

// Does nothing unless the form changes, so redraw can call it freely. inRow_ must be set before
// inOrder() is read, since the order depends on it.
void CallControls::place(bool inRow) {
    if (inRow_ == inRow) return;
    inRow_ = inRow;
    const std::vector<QWidget*> order = inOrder();
    // Empties the old cells before the new form is filled. On the first call none of the rounds is
    // in the grid yet and this has no effect.
    for (QWidget* control : order) grid_->removeWidget(control);
    const int perRow = inRow ? 6 : 3;
    // Index 4 shows the difference: in one row it is "more" at row 0, column 4; in two rows it is
    // "flip" at 4 / 3 = 1, 4 % 3 = 1, the middle of the second row. The stretch of columns 3 to 5
    // must go back to 0 for two rows, because the grid remembers it and the empty columns would
    // take half the width.
    for (int i = 0; i < int(order.size()); ++i) grid_->addWidget(order[size_t(i)], i / perRow, i % perRow);
    // The columns share the box's width equally in either form.
    for (int column = 0; column < 6; ++column) grid_->setColumnStretch(column, column < perRow ? 1 : 0);
    box_->setOverVideo(inRow);
    const Theme& theme = Theme::of(page_);
    const int margin = inRow ? theme.metrics.spacing.s : theme.metrics.spacing.l;
    grid_->setContentsMargins(margin, theme.metrics.spacing.l, margin, theme.metrics.spacing.l);
    grid_->setHorizontalSpacing(inRow ? 0 : theme.metrics.spacing.s);
    // The tab order follows the reading order.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // drawer_ is null during the call from makeCallControls; the constructor passes that first
    // order on.
    if (drawer_) drawer_->setOrder(order);
}

void CallControls::redraw(const CallState& state) {
    // Comes first because redrawRounds picks the size of the circles from the inRow_ that place()
    // sets.
    place(drawer_->overVideo());
    redrawRounds(state);
    const bool over = !state.inProgress();
    // Without a voicemail hook the group stays hidden even where the state would offer it, so its
    // button is not shown with nothing behind it.
    const bool offers = offersVoicemail(state) && bool(CallScreens::hooks.leaveVoicemail);
    ringing_->setVisible(state.phase == CallPhase::ringing && !state.outgoing);
    voicemail_->setVisible(over && offers);
    const bool controlsShown = callControlsShown(state);
    // The controls keep their room while tucked, so the handle stays where they fly to; a phase
    // without them gives their room to the page.
    if (controls_->sizePolicy().retainSizeWhenHidden() != controlsShown) {
        QSizePolicy room = controls_->sizePolicy();
        room.setRetainSizeWhenHidden(controlsShown);
        controls_->setSizePolicy(room);
    }
    // The controls show only when the drawer is not tucked and its value is exactly 0. At other
    // values they are hidden but keep their room through the size policy set above, so the page
    // does not jump.
    controls_->setVisible(controlsShown && !drawer_->tucked() && drawer_->value() == 0);
    // Follows the phase alone, not the tucking: the handle has to remain on screen while the
    // controls are away, or nothing here could bring them back.
    handle_->setVisible(controlsShown);
    handle_->setTucked(drawer_->tucked());
    bottomGap_->setFixedHeight(over ? 40 : 10);
}

// Gives each round a complete new set of parts, so anything left out, such as an action, is gone
// after the redraw and not kept from before.
void CallControls::redrawRounds(const CallState& state) {
    const bool connected = state.phase == CallPhase::connected;
    const bool videoOn = calls_.connection().videoOn();
    // In one row the six share the width of a phone: the smaller circles.
    const bool small = inRow_.value_or(false);
    mute_->setParts(muteParts(calls_, state, small));
    speaker_->setParts(speakerParts(calls_, state, small));
    CallRoundParts video{.icon = videoOn ? QStringLiteral("videocam") : QStringLiteral("videocam_off"),
                         .label = QStringLiteral("Video"),
                         .on = videoOn,
                         .small = small,
                         .tooltip = videoOn ? QStringLiteral("Turn your camera off") : QStringLiteral("Turn your camera on"),
                         .toggled = videoOn};
    // The video round gets its action only in a connected call with no video switch under way, so
    // a second press cannot start another switch on top of the first.
    if (connected && !state.switchingVideo) video.action = [this] { videoTask_->start(); };
    video_->setParts(video);
    CallRoundParts flip{.icon = QStringLiteral("switch_camera"),
                        .label = QStringLiteral("Flip"),
                        .small = small,
                        .tooltip = QStringLiteral("Switch camera")};
    // Switching cameras needs a running one, so with video off the round has no action.
    if (videoOn) flip.action = [this] { calls_.media().switchCamera(); };
    flip_->setParts(flip);
    more_->setParts({.icon = QStringLiteral("more_vert"),
                     .label = QStringLiteral("More"),
                     .action = [this] { moreTask_->start(); },
                     .small = small,
                     .redDot = calls_.recorder().recordingHere()});
    hangUpRound_->setParts({.icon = QStringLiteral("call_end"),
                            .label = small ? QStringLiteral("Hang up") : QStringLiteral("End"),
                            .action = [this] { hangUp(); },
                            .colour = QColor::fromRgba(callColours::hangUp),
                            .small = small,
                            .tooltip = QStringLiteral("Hang up")});
}

// The direction is fixed from the connection at the start, and the later question about the
// recording depends on it: turning the camera off must not ask.
QCoro::Task<> CallControls::toggleVideo() {
    const bool turningOn = !calls_.connection().videoOn();
    auto turning = guarded(this, calls_.media().setVideo(turningOn));
    // An empty answer means the switch worked; otherwise it holds the sentence to show the member.
    const std::optional<QString> answer = co_await turning;
    // The permission sentence comes with the way to the app's settings.
    if (answer == CallMediaControls::cameraNotAllowed) VeltoChatHooks::sayBlocked(page_, *answer);
    else if (answer) NotificationBar::show(page_, *answer);
    // The question is left for one case: the camera has just come on while a recording made here
    // has no picture. A refusal, turning off, no recording, or one that already has video each end
    // here.
    if (answer || !turningOn || !calls_.recorder().recordingHere() || calls_.recorder().recordingVideo()) co_return;
    // A recording of the sound alone runs here: the picture joins it only if the member says so.
    auto asking = guarded(this, veltoConfirm(page_, QStringLiteral("Record video too?"),
                                             {.words = QStringLiteral("Record video too, from now?"),
                                              .icon = QStringLiteral("videocam"),
                                              .cancelLabel = QStringLiteral("Sound only"),
                                              .confirmLabel = QStringLiteral("Record video")}));
    if (!co_await asking) co_return;
    auto adding = guarded(this, calls_.recorder().recordVideoToo());
    if (const std::optional<QString> refused = co_await adding) NotificationBar::show(page_, *refused);
}

void CallControls::close() { Navigator::close(page_); }

// Does nothing once the phase has moved on, so a late press cannot decline a call that was just
// answered or has ended.
void CallControls::decline() {
    if (calls_.state().phase != CallPhase::ringing) return;
    calls_.decline();
}

// Asks about a voicemail only for an outgoing call that has not connected, to a known peer (an id
// of 1 or more), with a hook to leave it. Calling user 12 and giving up while it rings leads to
// the question; hanging up on them after a talk ends the call directly.
void CallControls::hangUp() {
    const CallState& state = calls_.state();
    if (!state.inProgress()) return;
    if (!state.outgoing || state.peerUserId < 1 || state.phase == CallPhase::connected || !CallScreens::hooks.leaveVoicemail) {
        calls_.hangUp();
        return;
    }
    hangingUp_->start();
}

QCoro::Task<> CallControls::askVoicemail() {
    // Copied because hangUp() below changes the engine's state, while the name and the peer are
    // still needed after it.
    const CallState state = calls_.state();
    // Set before hanging up, so that code asking prompting() in response to the ended call already
    // finds the question pending.
    prompting_ = true;
    calls_.hangUp();
    const QString name = nameOr(state.peerName, QStringLiteral("them"));
    auto asking = guarded(this, veltoDialog<bool>(page_, {.icon = DialogIcon{.glyph = QStringLiteral("voicemail")},
                                                          .title = QStringLiteral("Leave ") + name + QStringLiteral(" a voicemail?"),
                                                          .content = [](QWidget* parent) {
                                                              return new QLabel(QStringLiteral("No answer. Leave a voice note?"), parent);
                                                          },
                                                          .actions = {DialogAction::closing(QStringLiteral("No, thanks"),
                                                                                            DialogButtonKind::text, false),
                                                                      DialogAction::closing(leaveVoicemailWords,
                                                                                            DialogButtonKind::filled, true)}}));
    const std::optional<bool> yes = co_await asking;
    // A dialog dismissed without a choice gives an empty optional and counts as no. The call has
    // ended by now whatever the answer, which decides only about the voicemail.
    if (yes.value_or(false) && CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(page_, state.peerUserId));
        co_await leaving;
    }
    prompting_ = false;
    close();
}

QCoro::Task<> CallControls::leaveVoicemail() {
    // Read before waiting, so the voicemail goes to the peer of this call even if the engine's
    // state changes meanwhile.
    const qint64 peer = calls_.state().peerUserId;
    if (CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(page_, peer));
        co_await leaving;
    }
    // Reached with or without a hook, so the button leaves the page in either case.
    close();
}

}  // namespace velto
