/*
 * Passes story requests, replies and announcements between the host and the guests through the
 * room. An ask becomes the guest's pending request, the guest's answer returns to the hub seat,
 * and the host either collects it into the running round or acts on it at once. An accepted story
 * ends in an announcement that is broadcast and also applied on the host itself. The round, the
 * request and the announcement are each held one at a time, so a newer one replaces the older.
 */
#include "session_share/src/services/session/story_game.h"

#include <utility>

namespace velto {

void StoryGame::askToTell(const QString& digest, const Participant& participant, StoryPrompt prompt) {
    if (!room_.isHub() || room_.isClosed()) return;
    room_.tell(participant.id,
               SessionFrame::Ask{.to = participant.id, .digest = digest, .prompt = prompt, .from = Seating::hubSeat});
}

void StoryGame::askEveryone(const QString& digest, const QList<Participant>& participants, StoryPrompt prompt) {
    if (!room_.isHub() || room_.isClosed() || participants.isEmpty()) return;
    AskRound round{.digest = digest, .prompt = prompt};
    for (const Participant& participant : participants) round.waiting.insert(participant.id);
    // The round is in place before the first ask goes out, so any reply finds it waiting.
    askRound_ = std::move(round);
    for (const Participant& participant : participants) askToTell(digest, participant, prompt);
}

void StoryGame::take(const SessionFrame::Ask& frame, const QString& sender) {
    storyRequest_ = StoryRequest{.asker = room_.nameOf(sender, QStringLiteral("The host")),
                                 .subject = room_.nameForDigest(frame.digest).value_or(QStringLiteral("a contact you share")),
                                 .digest = frame.digest,
                                 .prompt = frame.prompt};
    room_.redraw();
}

void StoryGame::respondToRequest(bool accepted) {
    if (!storyRequest_) return;
    // The request is emptied before the reply is sent, so a second call finds nothing and sends no
    // second answer.
    const StoryRequest request = *std::exchange(storyRequest_, std::nullopt);
    room_.tell(Seating::hubSeat,
               SessionFrame::AskReply{.digest = request.digest, .prompt = request.prompt, .accepted = accepted});
    room_.redraw();
}

void StoryGame::take(const SessionFrame::AskReply& frame, const QString& sender) {
    const Participant* peer = room_.seats().find(sender);
    if (!peer) return;
    // remove() is true only for a seat the round still waits for; other replies are handled below
    // as answers to a single ask. With A, B and C asked, where A and C accept and B declines,
    // nothing is announced until the third reply, then A and C together.
    if (askRound_ && askRound_->waiting.remove(sender)) {
        if (frame.accepted) {
            askRound_->acceptedIds.append(sender);
            askRound_->acceptedNames.append(peer->name);
        }
        if (!askRound_->waiting.isEmpty()) return;
        const AskRound round = *std::exchange(askRound_, std::nullopt);
        if (round.acceptedIds.isEmpty())
            room_.showDetail(QStringLiteral("Nobody took that one"));
        else
            announce(round.acceptedIds, round.acceptedNames, round.digest, round.prompt);
        return;
    }
    if (frame.accepted)
        announce({sender}, {peer->name}, frame.digest, frame.prompt);
    else
        room_.showDetail(peer->name + QStringLiteral(" passed on that one"));
}

void StoryGame::announce(const QStringList& ids, const QStringList& names, const QString& digest, StoryPrompt prompt) {
    const SessionFrame::Announce frame{.tellers = names, .tellerIds = ids, .digest = digest, .prompt = prompt};
    room_.broadcast(frame, QString());
    // The host takes its own frame through the same path as the guests, so it shows the same
    // announcement.
    take(frame);
}

void StoryGame::take(const SessionFrame::Announce& frame) {
    QStringList tellers;
    for (const QString& name : frame.tellers) tellers.append(name.left(SessionRoom::nameLimit));
    announcement_ = StoryAnnouncement{
        .tellers = std::move(tellers),
        .mine = frame.tellerIds.contains(room_.ownSeatId()),
        .subject = room_.nameForDigest(frame.digest).value_or(QStringLiteral("someone you both know")),
        .prompt = frame.prompt};
    room_.redraw();
}

void StoryGame::clearAnnouncement() {
    if (room_.isClosed() || !announcement_) return;
    announcement_.reset();
    room_.redraw();
}

void StoryGame::reset() {
    askRound_.reset();
    storyRequest_.reset();
    announcement_.reset();
}

}  // namespace velto
