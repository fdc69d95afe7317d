/*
 * Turns the chats and posts into what the friends map and its list show, together with the words
 * around them. liveEntries and placedPosts choose what can appear. A search is split once by
 * searchWordsOf, and matches then tests its words against the haystackOf text of each entry or
 * post. The resulting counts go into summary. The functions work from their arguments and keep no
 * data between calls, so the caller passes the current time and the names each time.
 */
#include "broadcast/src/map/friends_map_data.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace velto {

QString MapNames::nameOf(qint64 userId) const {
    if (userId == me) return QStringLiteral("You");
    return reads ? reads->label(userId) : QString();
}

// The member is found by "You", by their own name or by "me"; anyone else by label and pin.
// Without reads both are empty, and only the blank between them is left.
QString MapNames::searchWords(qint64 userId) const {
    if (userId == me) return QStringList{QStringLiteral("You"), myName, QStringLiteral("me")}.join(u' ');
    const QString code = reads ? reads->pin(userId).value_or(QString()) : QString();
    return nameOf(userId) + u' ' + code;
}

namespace friendsmap {

std::vector<LiveEntry> liveEntries(const QList<Conversation>& conversations, qint64 me, Timestamp now) {
    std::vector<LiveEntry> entries;
    std::vector<LiveEntry> own;
    for (const Conversation& conversation : conversations) {
        const QString& key = conversation.key();
        // Only chats with a single person count. Groups, the self and here chats, circles and
        // chats without a positive user id are passed over.
        if (conversation.groupId() >= 1 || key == QLatin1String("self") || key == QLatin1String("here") ||
            key.startsWith(QLatin1String("circle:")) || conversation.userId() <= 0)
            continue;
        const qint64 peer = conversation.userId();
        // One pass from the newest line for both sides' newest live line (as
        // Conversation::theirLiveLocation and myLiveLocation find them, each on its own pass).
        const ChatLine* theirs = nullptr;
        const ChatLine* mine = nullptr;
        const ChatLines& lines = conversation.lines();
        for (qsizetype i = lines.size() - 1; i >= 0 && !(theirs && mine); --i) {
            const ChatLine& line = lines[i];
            // The end time is exclusive: a share that runs until exactly `now` is already over. A
            // line without an end time is passed over as well.
            if (!line.location || !line.location->live || !line.location->liveUntil || *line.location->liveUntil <= now) continue;
            // `side` refers to one of the two pointers above, so setting it fills that one. Since
            // the walk starts at the newest line, the first hit for each side is the newest and
            // later hits leave it alone.
            const ChatLine*& side = line.fromMe ? mine : theirs;
            if (!side) side = &line;
        }
        // Tested only after the newest line is chosen, so a withheld one hides the friend instead
        // of bringing back an older line with a position.
        if (theirs && !theirs->location->withheld) entries.push_back(LiveEntry{key, *theirs, peer, {}, peer});
        if (mine) own.push_back(LiveEntry{key, *mine, peer, {}, me});
    }
    if (!own.empty()) {
        // The newest share comes first, and shares of the same time keep the order of the chats.
        // The first lends its key, line and peer to the combined entry, and is listed among the
        // shares too. With shares to 5 at 10:00 and to 8 at 10:05, the entry shows the line sent
        // to 8 and lists 8, then 5.
        std::stable_sort(own.begin(), own.end(), [](const LiveEntry& a, const LiveEntry& b) { return a.line.at > b.line.at; });
        LiveEntry mine = own.front();
        for (const LiveEntry& share : own) mine.shares.push_back(LiveShare{share.line, share.peer});
        entries.push_back(std::move(mine));
    }
    return entries;
}

QList<Broadcast> placedPosts(const QList<Broadcast>& feed, const QList<Broadcast>& saved) {
    QList<Broadcast> placed;
    QSet<qint64> seen;
    for (const QList<Broadcast>* list : {&feed, &saved})
        for (const Broadcast& post : *list) {
            // An id is marked as seen only once a copy is taken, so the feed's copy wins over the
            // saved one, yet a feed copy that is skipped here does not block the saved one.
            if (!post.place || post.ended || seen.contains(post.id)) continue;
            seen.insert(post.id);
            placed.append(post);
        }
    return placed;
}

QStringList searchWordsOf(const QString& search) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // "  Anna  PARK " gives "anna" and "park", and a search of blanks alone gives an empty list,
    // which matches everything.
    return search.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

// Only the haystack is lowered here, so the words must already be in lower case, as searchWordsOf
// returns them. Parts of words count, in any order.
bool matches(const QStringList& words, const QString& haystack) {
    if (words.isEmpty()) return true;
    const QString lower = haystack.toLower();
    return std::all_of(words.begin(), words.end(), [&](const QString& word) { return lower.contains(word); });
}

QString haystackOf(const LiveEntry& entry, const MapNames& names) {
    QStringList parts{names.searchWords(entry.userId)};
    // The member's own entry is also found by the people it is shared with.
    for (const LiveShare& share : entry.shares) parts.append(names.searchWords(share.peer));
    parts.append(QStringLiteral("live location"));
    return parts.join(u' ');
}

QString haystackOf(const Broadcast& post, const MapNames& names) {
    // Both the place and its name can be missing, and either case leaves the name empty.
    const QString place = post.place && post.place->place ? *post.place->place : QString();
    return QStringList{names.searchWords(post.userId), post.title, post.text, place}.join(u' ');
}

// With 2 live and 3 posts in all, one of each shown, narrowed, and 1 pin drawn, this gives "1
// sharing live · 1 post of 5 · 1 shown". The last part appears only when fewer pins are drawn than
// entries matched.
QString summary(int allLive, int allPosts, int shownLive, int shownPosts, bool narrowed, int pinsDrawn) {
    if (allLive + allPosts == 0)
        return QStringLiteral("Nothing on the map yet. Zavevid who share their location live with you, and posts with a "
                              "place, show here.");
    const int matched = shownLive + shownPosts;
    if (matched == 0) return QStringLiteral("Nothing matches.");
    QStringList parts;
    if (shownLive > 0) parts.append(QString::number(shownLive) + QStringLiteral(" sharing live"));
    if (shownPosts > 0) parts.append(QString::number(shownPosts) + (shownPosts == 1 ? QStringLiteral(" post") : QStringLiteral(" posts")));
    QString text = parts.join(QStringLiteral(" · "));
    if (narrowed) text += QStringLiteral(" of ") + QString::number(allLive + allPosts);
    if (pinsDrawn < matched) text += QStringLiteral(" · ") + QString::number(pinsDrawn) + QStringLiteral(" shown");
    return text;
}

// At most one sentence about the refresh follows the one about appearing offline. Asked 3 and
// failed 1 gives "Some couldn't be refreshed", and failed 3 gives "Couldn't reach the server".
// With nobody asked, "Nobody is sharing" is added only when there is no offline sentence to show.
QString refreshBanner(int asked, int failed, const QStringList& hiddenFrom) {
    QStringList parts;
    if (!hiddenFrom.isEmpty()) parts.append(QStringLiteral("You appear offline to ") + hiddenFrom.join(QStringLiteral(", ")));
    if (asked == 0 && hiddenFrom.isEmpty()) parts.append(QStringLiteral("Nobody is sharing a live location with you"));
    else if (asked > 0 && asked == failed) parts.append(QStringLiteral("Couldn't reach the server, showing the last known places"));
    else if (failed > 0) parts.append(QStringLiteral("Some couldn't be refreshed, showing their last known places"));
    else if (asked > 0) parts.append(QStringLiteral("Locations refreshed"));
    return parts.join(QStringLiteral(". ")) + u'.';
}

}  // namespace friendsmap

}  // namespace velto
