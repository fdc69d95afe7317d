#pragma once
// What the member has cleared on another device: the posts marked seen (by the posted key they
// had then) and how many replies of each own post were read, kept in preferences per account.
// It also counts, by author, the posts of the feed and the unseen ones among them.
#include "broadcast/src/models/broadcast.h"

#include <QHash>
#include <QList>
#include <QString>

namespace velto {

class Preferences;

class ClearedPosts {
public:
    static const QString kClearedPrefix;
    static const QString kRepliesClearedPrefix;

    // The posted key of a post, as cleared marks hold it; "" without a creation time.
    static QString postedKey(const Broadcast& post);

    // Drops the marks of the former account; the new account's are read by read().
    void forget(qint64 accountId);
    // Reads the account's marks, at most once per account.
    void read(const Preferences& prefs);

    // The signed-in member's own posts and viewed ones are never unseen.
    bool unseen(const Broadcast& post) const;
    // The replies of an own post that came after the cleared count.
    qint64 repliesNew(const Broadcast& post) const;

    struct AuthorMarks {
        int posts = 0;
        int unseen = 0;
    };
    // By author, over `feed`; counted again after outdate().
    AuthorMarks byAuthor(qint64 userId, const QList<Broadcast>& feed) const;
    void outdate() { indexed_ = false; }

private:
    qint64 accountId_ = 0;
    QHash<qint64, QString> cleared_;
    QHash<qint64, qint64> repliesCleared_;
    bool read_ = false;
    mutable QHash<qint64, AuthorMarks> byAuthor_;
    mutable bool indexed_ = false;
};

}  // namespace velto
