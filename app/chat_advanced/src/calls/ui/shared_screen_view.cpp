/*
 * Builds the controls once, hidden, and brings them up to date from the call state at each redraw.
 * The caller must keep calling redraw while the form is on, since the view listens to nothing
 * itself and the talk time would stand still. Switching off goes through redraw too, which hides
 * the view and releases the video track.
 */
#include "chat_advanced/src/calls/ui/shared_screen_view.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "chat_advanced/src/calls/ui/call_controls.h"
#include "chat_advanced/src/calls/ui/call_label.h"
#include "chat_advanced/src/calls/ui/call_round.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

SharedScreenView::SharedScreenView(VeltoCalls& calls, std::function<void()> hangUp, QWidget* page)
    : QWidget(page), calls_(calls) {
    const Theme& theme = Theme::of(page);
    setAutoFillBackground(true);
    // Takes the page's colours, so that the filled background hides the page beneath.
    setPalette(page->palette());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                               theme.metrics.spacing.l);
    column->setSpacing(0);
    heading_ = callLabel(theme.text.titleMedium, FixedRoles::media.ink.rgba(), this);
    heading_->setWordWrap(true);
    column->addWidget(heading_);
    column->addSpacing(theme.metrics.spacing.s);
    picture_ = new CallVideoView(false, this);
    picture_->setLook(false, true);
    picture_->setRounding(12);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(picture_, 1);
    column->addSpacing(theme.metrics.spacing.m);
    auto* row = new QHBoxLayout;
    // Mute and speaker start without an action; redraw() gives them their parts for the current
    // state. Hang up keeps the action passed in here.
    mute_ = new CallRound({.icon = QStringLiteral("mic"), .label = QStringLiteral("Mute"), .small = true}, this);
    speaker_ = new CallRound({.icon = QStringLiteral("hearing"), .label = QStringLiteral("Speaker"), .small = true}, this);
    auto* hangUpRound = new CallRound({.icon = QStringLiteral("call_end"),
                                       .label = QStringLiteral("Hang up"),
                                       .action = std::move(hangUp),
                                       .colour = QColor::fromRgba(callColours::hangUp),
                                       .small = true},
                                      this);
    // A stretch before each round and one after the last share the spare width in four equal gaps.
    for (CallRound* round : {mute_, speaker_, hangUpRound}) {
        row->addStretch();
        row->addWidget(round);
    }
    row->addStretch();
    column->addLayout(row);
    hide();
}

void SharedScreenView::redraw(const CallState& state, bool on) {
    setVisible(on);
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    // Done before the early return, so switching off passes null and lets the track go. A missing
    // stream or one without video tracks also gives null.
    picture_->showTrack(on && theirs && !theirs->getVideoTracks().isEmpty() ? theirs->getVideoTracks().first() : nullptr);
    if (!on) return;
    raise();
    // Whole seconds, cut off rather than rounded: 59.9 s still counts as 59.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(state.length()).count();
    heading_->setText(state.peerName + QStringLiteral(" is sharing their screen · ") + callTalkTime(seconds));
    mute_->setParts(muteParts(calls_, state, true));
    speaker_->setParts(speakerParts(calls_, state, true));
}

}  // namespace velto
