/*
 * Decides which posts are unseen and how many replies are new by holding each post against marks
 * read from preferences. After forget() names the account, read() parses that account's two texts
 * into hashes keyed by post id, and unseen() and repliesNew() look them up. byAuthor() caches its
 * counts over the feed, so a change to the feed or the marks shows there only after outdate() or
 * forget().
 */
#include "broadcast/src/services/cleared_posts.h"

#include "platform/src/preferences.h"

#include <algorithm>

namespace velto {

const QString ClearedPosts::kClearedPrefix = QStringLiteral("broadcast_cleared_");
const QString ClearedPosts::kRepliesClearedPrefix = QStringLiteral("broadcast_replies_cleared_");

namespace {

// Lines of "<post id> <mark>"; a line whose text before its first space is empty or no
// integer is dropped, and the mark is everything after that space.
QHash<qint64, QString> markPairs(const std::optional<QString>& text) {
    QHash<qint64, QString> pairs;
    if (!text) return pairs;
    for (const QString& line : text->split(QLatin1Char('\n'))) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 1) continue;
        bool ok = false;
        const qint64 id = line.left(space).toLongLong(&ok);
        if (ok) pairs.insert(id, line.mid(space + 1));
    }
    return pairs;
}

}  // namespace

QString ClearedPosts::postedKey(const Broadcast& post) {
    if (!post.createdAt) return {};
    // The local wall-clock time with no zone, microseconds only when there are some.
    const Timestamp at = *post.createdAt;
    QString key = at.toLocal().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits so the microseconds extend the milliseconds: 120 ms and 5 µs end in
    // ".120005", while 120 ms alone ends in ".120".
    if (at.microsOfMilli() != 0) key += QStringLiteral("%1").arg(at.microsOfMilli(), 3, 10, QLatin1Char('0'));
    return key;
}

void ClearedPosts::forget(qint64 accountId) {
    accountId_ = accountId;
    cleared_ = {};
    repliesCleared_ = {};
    read_ = false;
    indexed_ = false;
}

// Leaves the counts by author as they are, so counts made before this call hold until outdate().
void ClearedPosts::read(const Preferences& prefs) {
    if (read_) return;
    read_ = true;
    const QString account = QString::number(accountId_);
    cleared_ = markPairs(prefs.getText(kClearedPrefix + account));
    const QHash<qint64, QString> replies = markPairs(prefs.getText(kRepliesClearedPrefix + account));
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        bool ok = false;
        const qint64 count = it.value().toLongLong(&ok);
        if (ok) repliesCleared_.insert(it.key(), count);
    }
}

bool ClearedPosts::unseen(const Broadcast& post) const {
    if (post.viewed || (accountId_ > 0 && post.userId == accountId_)) return false;
    const auto mark = cleared_.constFind(post.id);
    // A mark counts only for the creation time it was made with; a post whose time has changed
    // since is unseen again.
    return mark == cleared_.constEnd() || *mark != postedKey(post);
}

qint64 ClearedPosts::repliesNew(const Broadcast& post) const {
    // With 5 new and 3 cleared this gives 2; with 2 new and 3 cleared it gives 0, not -1.
    return std::max<qint64>(0, post.repliesNew - repliesCleared_.value(post.id, 0));
}

ClearedPosts::AuthorMarks ClearedPosts::byAuthor(qint64 userId, const QList<Broadcast>& feed) const {
    if (!indexed_) {
        byAuthor_.clear();
        for (const Broadcast& post : feed) {
            AuthorMarks& marks = byAuthor_[post.userId];
            ++marks.posts;
            if (unseen(post)) ++marks.unseen;
        }
        indexed_ = true;
    }
    // An author with no post in the feed gets zero counts, and no entry is added.
    return byAuthor_.value(userId);
}

}  // namespace velto
