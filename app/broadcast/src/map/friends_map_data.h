#pragma once
// What the friends map shows, derived afresh at every redraw: the live locations of friends
// who share theirs with the member, the member's own live shares as one entry, and the posts of
// the feed and the saved list that carry a place; with the search that filters them and the
// words of the list's summary and the refresh banner.
#include "broadcast/src/models/broadcast.h"
#include "chat_simple/src/models/conversation.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct LiveShare {
    ChatLine line;
    qint64 peer = 0;
};

// A friend's live location (no shares), or the member's own, which lists every own share.
struct LiveEntry {
    QString key;
    ChatLine line;
    qint64 peer = 0;
    std::vector<LiveShare> shares;
    qint64 userId = 0;

    QString pinId() const { return QStringLiteral("live-") + QString::number(userId); }
    const ChatLocation& location() const { return *line.location; }
};

enum class MapShow { all, broadcasts, live };

// What the Map tab reads of the member, the friends and the app beyond the chat and the posts.
class FriendsMapReads {
public:
    virtual qint64 me() const = 0;
    virtual QString myName() const = 0;
    virtual QString label(qint64 userId) const = 0;
    virtual std::optional<QString> pin(qint64 userId) const = 0;
    // The member appears offline to this friend.
    virtual bool hidesFrom(qint64 userId) const = 0;
    // Whether the app is in front; none when the platform cannot tell.
    virtual std::optional<bool> inFront() const = 0;

protected:
    ~FriendsMapReads() = default;
};

// How the map names people: "You" for the member, else the friends list's label.
struct MapNames {
    qint64 me = 0;
    QString myName;
    const FriendsMapReads* reads = nullptr;  // none: no labels nor pins

    QString nameOf(qint64 userId) const;
    // What a search finds a person by.
    QString searchWords(qint64 userId) const;
};

namespace friendsmap {

inline QString postPinId(qint64 postId) { return QStringLiteral("broadcast-") + QString::number(postId); }
inline const QString markPinId = QStringLiteral("place-found");

// Friends' entries in the chats' order, then the member's own entry when they share anywhere.
std::vector<LiveEntry> liveEntries(const QList<Conversation>& conversations, qint64 me, Timestamp now);
// The feed's posts, then the saved ones, that have a place and have not ended, each once.
QList<Broadcast> placedPosts(const QList<Broadcast>& feed, const QList<Broadcast>& saved);

// Every word of the trimmed, lower-cased search occurs in the haystack; an empty search matches.
bool matches(const QStringList& words, const QString& haystack);
QStringList searchWordsOf(const QString& search);
QString haystackOf(const LiveEntry& entry, const MapNames& names);
QString haystackOf(const Broadcast& post, const MapNames& names);

// The list card's summary line.
QString summary(int allLive, int allPosts, int shownLive, int shownPosts, bool narrowed, int pinsDrawn);
// The refresh banner: asked and failed counts, and the friends the member appears offline to.
QString refreshBanner(int asked, int failed, const QStringList& hiddenFrom);

}  // namespace friendsmap

}  // namespace velto
