#pragma once
// The story game of a session: the host asks someone to tell a story about a contact they
// share, and everyone hears who is about to tell.
#include "session_share/src/models/story_prompt.h"

#include <QString>
#include <QStringList>

namespace velto {

namespace storyPrompt {

// What the asked person is to do, with the contact's name as x.
inline QString askedOf(StoryPrompt prompt, const QString& x) {
    return prompt == StoryPrompt::howYouMet ? QStringLiteral("tell the group how you met ") + x
                                            : QStringLiteral("tell the group a story about ") + x;
}
inline QString announced(StoryPrompt prompt, const QString& x) {
    return prompt == StoryPrompt::howYouMet ? QStringLiteral("tell us how they met ") + x
                                            : QStringLiteral("tell a story about ") + x;
}
inline QString announcedPlural(StoryPrompt prompt, const QString& x) {
    return prompt == StoryPrompt::howYouMet ? QStringLiteral("tell how they met ") + x
                                            : QStringLiteral("tell stories about ") + x;
}

}  // namespace storyPrompt

// The host asked this member to tell.
struct StoryRequest {
    QString asker;
    QString subject;  // this member's own name for the contact
    QString digest;
    StoryPrompt prompt = StoryPrompt::tellStory;

    bool operator==(const StoryRequest&) const = default;
};

struct StoryAnnouncement {
    QStringList tellers;
    bool mine = false;  // this member is one of them
    QString subject;
    StoryPrompt prompt = StoryPrompt::tellStory;

    // "Ann, Bo and Cy want to tell stories about Sam, listen up folks!", "You’re on: …" or
    // "Ann is about to …".
    QString sentence() const {
        if (tellers.size() > 1)
            return joined(tellers) + QStringLiteral(" want to ") + storyPrompt::announcedPlural(prompt, subject) +
                   QStringLiteral(", listen up folks!");
        if (mine) return QStringLiteral("You\u2019re on: ") + storyPrompt::announced(prompt, subject) + u'.';
        const QString teller = tellers.isEmpty() ? QStringLiteral("Someone") : tellers.front();
        return teller + QStringLiteral(" is about to ") + storyPrompt::announced(prompt, subject) + u'.';
    }

    // "Ann and Bo"; "Ann, Bo and Cy".
    static QString joined(const QStringList& names) {
        if (names.size() < 2) return names.value(0);
        return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    }

    bool operator==(const StoryAnnouncement&) const = default;
};

}  // namespace velto
