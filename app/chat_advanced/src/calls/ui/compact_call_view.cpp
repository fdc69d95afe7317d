/*
 * Shows the call in its compact form as either one picture or a few words, never both. Each
 * redraw() picks afresh from the call's state: their video first, then the member's own camera,
 * then text.
 */
#include "chat_advanced/src/calls/ui/compact_call_view.h"

#include "chat_advanced/src/calls/ui/call_label.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

CompactCallView::CompactCallView(VeltoCalls& calls, QWidget* page) : QWidget(page), calls_(calls) {
    // Filled with the page's own colours, so what lies beneath does not show through.
    setAutoFillBackground(true);
    setPalette(page->palette());
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    picture_ = new CallVideoView(false, this);
    fill->addWidget(picture_);
    words_ = callLabel(Theme::of(page).text.bodySmall, FixedRoles::media.ink.rgba(), this);
    fill->addWidget(words_);
    hide();
}

void CompactCallView::redraw(const CallState& state, bool on) {
    setVisible(on);
    if (!on) {
        // Lets go of the track, so the hidden view keeps no picture.
        picture_->showTrack(nullptr);
        return;
    }
    raise();
    const bool connected = state.phase == CallPhase::connected;
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    std::shared_ptr<MediaStreamTrack> track;
    if (connected && state.theirVideoOn && theirs && !theirs->getVideoTracks().isEmpty()) {
        track = theirs->getVideoTracks().first();
        // A shared screen is fitted in whole, as cropping would cut off its edges; a camera
        // picture covers the view.
        picture_->setLook(false, state.theirScreen);
    } else if (connected && calls_.connection().videoOn() && calls_.connection().videoTrack()) {
        track = calls_.connection().videoTrack();
        // Mirrored only for the front camera.
        picture_->setLook(state.frontCamera, false);
    }
    // With no track this also clears the last picture.
    picture_->showTrack(track);
    picture_->setVisible(bool(track));
    words_->setVisible(!track);
    if (track) return;
    QString words;
    if (connected) {
        words = state.peerName + u'\n' + callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count());
    } else {
        // Covers a missing status; the next line covers one that is present but empty.
        words = state.status.value_or(state.peerName);
        if (words.isEmpty()) words = state.peerName;
    }
    // At most three lines, the last ended with an ellipsis when more would follow.
    const QStringList lines = words.split(u'\n');
    // Four lines "a", "b", "c", "d" become "a", "b", "c…".
    words_->setText(lines.size() > 3 ? QStringList(lines.mid(0, 3)).join(u'\n') + QStringLiteral("…") : words);
}

// Asks about visibility relative to the page, so the words can be read even while the page itself
// is not on screen.
QString CompactCallView::text() const { return words_->isVisibleTo(parentWidget()) ? words_->text() : QString(); }

}  // namespace velto
