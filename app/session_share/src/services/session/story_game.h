#pragma once
// The story game. The host asks one participant, or several in one round whose tellers are
// announced once everyone answered; a guest answers the request it was shown.
#include "session_share/src/models/story.h"
#include "session_share/src/services/session/session_room.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

namespace velto {

class StoryGame {
public:
    explicit StoryGame(SessionRoom& room) : room_(room) {}

    void askToTell(const QString& digest, const Participant& participant, StoryPrompt prompt);
    void askEveryone(const QString& digest, const QList<Participant>& participants, StoryPrompt prompt);
    void respondToRequest(bool accepted);
    void clearAnnouncement();
    const std::optional<StoryRequest>& storyRequest() const { return storyRequest_; }
    const std::optional<StoryAnnouncement>& announcement() const { return announcement_; }

    void take(const SessionFrame::Ask& frame, const QString& sender);
    void take(const SessionFrame::AskReply& frame, const QString& sender);
    void take(const SessionFrame::Announce& frame);
    void reset();

private:
    void announce(const QStringList& ids, const QStringList& names, const QString& digest, StoryPrompt prompt);

    struct AskRound {
        QString digest;
        StoryPrompt prompt = StoryPrompt::tellStory;
        QSet<QString> waiting{};  // seat ids not answered yet
        QStringList acceptedIds{};
        QStringList acceptedNames{};  // in the order of the answers
    };

    SessionRoom& room_;
    std::optional<AskRound> askRound_;
    std::optional<StoryRequest> storyRequest_;
    std::optional<StoryAnnouncement> announcement_;
};

}  // namespace velto
