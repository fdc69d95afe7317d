/*
 * Makes picker rows from the friends list and the circles, opens the picker with them and turns
 * the picked rows back into user ids. friendPickRows() gathers the friends first and passes their
 * ids to circlePickRows(), so a circle stands just for people who are listed themselves. Both pick
 * functions then add the initial people who are missing and tick them by the same person keys the
 * rows carry. Leaving the picker gives no value, which callers can tell apart from an empty
 * answer.
 */
#include "zavevid/src/ui/pick_zavevid.h"

#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "ui/src/bars/notification_bar.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <algorithm>

namespace velto {

namespace {

// Signed out gives 0, which excludes nobody in friendPickRows(), as ids of 0 or less are skipped
// there anyway.
qint64 ownId() {
    const VeltoAccount& account = VeltoAccount::instance();
    return account.signedIn() ? account.account()->userId : 0;
}

// The distinct people of the picked rows, in picked order.
QList<qint64> peopleIn(const QList<PickRow>& rows) {
    QList<qint64> ids;
    for (const PickRow& row : rows) {
        // Rows without a user id, such as the feed, are passed over, and a person picked twice
        // keeps their first place.
        if (row.userId > 0 && !ids.contains(row.userId)) ids.append(row.userId);
    }
    return ids;
}

// Initial people the rows lack go in at `at`, each in front of those put before it.
void addMissing(QList<PickRow>& rows, const QList<qint64>& initial, int at) {
    for (qint64 id : initial) {
        if (id <= 0) continue;
        const QString key = PickRow::personKey(id);
        // The check also sees rows put in by this loop, so an id given twice goes in once. As `at`
        // stays the same, missing ids 5 and 8 with `at` 1 end up as first row, 8, 5, then the
        // rest.
        if (std::any_of(rows.cbegin(), rows.cend(), [&](const PickRow& row) { return row.key == key; })) continue;
        rows.insert(at, PickRow::person(id));
    }
}

}  // namespace

QList<PickRow> friendPickRows(QSet<qint64> leave, bool mutualOnly) {
    const qint64 own = ownId();
    QList<VeltoFriend> friends;
    for (const VeltoFriend& friendRecord : VeltoZavevid::instance().zavevid()) {
        if (friendRecord.userId <= 0 || friendRecord.userId == own || leave.contains(friendRecord.userId)) continue;
        if (mutualOnly && !friendRecord.mutual) continue;
        friends.append(friendRecord);
    }
    // Case is ignored, and friends with equal labels keep the order the friends list gave them.
    std::stable_sort(friends.begin(), friends.end(), [](const VeltoFriend& a, const VeltoFriend& b) {
        return a.label().toLower() < b.label().toLower();
    });
    QList<PickRow> rows;
    QSet<qint64> ids;
    for (const VeltoFriend& friendRecord : friends) {
        const QString own = friendRecord.displayName.value_or(QString()).trimmed();
        // A display name of nothing but spaces counts as none, and the public nickname and pin
        // give the name instead.
        const QString name = own.isEmpty() ? MemberName::of(friendRecord.publicNickname, friendRecord.publicPin) : own;
        rows.append(PickRow::person(friendRecord.userId, name, friendRecord.publicPin, friendRecord.publicPin));
        ids.insert(friendRecord.userId);
    }
    // Has to come after the loop, since the circles are cut down to the ids collected there.
    rows.append(circlePickRows(ids));
    return rows;
}

QList<PickRow> circlePickRows(const QSet<qint64>& ids) {
    QList<PickRow> rows;
    for (const FriendCircle& circle : VeltoCircles::instance().circles()) {
        QList<qint64> members;
        for (qint64 member : circle.members) {
            if (ids.contains(member)) members.append(member);
        }
        // A circle of 1, 2 and 3 with ids 1 and 3 becomes a row for 1 and 3. With nobody left it
        // gets no row, because a row without members would not count as a circle in isCircle().
        if (members.isEmpty()) continue;
        PickRow row;
        row.key = QStringLiteral("circle:") + QString::number(circle.id);
        row.name = circle.name;
        row.members = members;
        row.value = circle.id;
        row.circleId = circle.id;
        rows.append(row);
    }
    return rows;
}

QCoro::Task<std::optional<QList<qint64>>> pickZavevid(QWidget* context, QString title, PickZavevidOptions options) {
    QList<PickRow> rows = friendPickRows(options.leave, options.mutualOnly);
    // Initial people are added even when `leave` or `mutualOnly` kept them out of the friend rows,
    // so each tick set below has a row to land on. It also means one initial person is enough to
    // open the picker for a member without friends.
    addMissing(rows, options.initial, 0);
    if (rows.isEmpty()) {
        NotificationBar::show(context, options.empty);
        co_return std::nullopt;
    }
    PickPeopleOptions pick;
    pick.empty = options.empty;
    for (qint64 id : options.initial) {
        if (id > 0) pick.initial.insert(PickRow::personKey(id));
    }
    auto picking = pickPeople(context, options.action, rows, title, pick);
    const std::optional<QList<PickRow>> picked = co_await picking;
    if (!picked) co_return std::nullopt;
    co_return peopleIn(*picked);
}

QCoro::Task<std::optional<FeedAndZavevid>> pickFeedAndZavevid(QWidget* context, QString action, bool feedTicked,
                                                              std::shared_ptr<PickOptions> feedOptions,
                                                              QList<qint64> initial) {
    PickRow feed;
    feed.key = QStringLiteral("feed");
    feed.name = QStringLiteral("Your Feed");
    feed.icon = QStringLiteral("dynamic_feed");
    feed.top = true;
    feed.options = std::move(feedOptions);
    QList<PickRow> rows{feed};
    rows.append(friendPickRows());
    // Index 1 keeps the feed as the first row.
    addMissing(rows, initial, 1);
    PickPeopleOptions pick;
    pick.empty = QStringLiteral("No Velto One friends yet.");
    // A send: the Feed or the people it starts with may be all the member wants.
    pick.takesInitial = true;
    if (feedTicked) pick.initial.insert(feed.key);
    for (qint64 id : initial) {
        if (id > 0) pick.initial.insert(PickRow::personKey(id));
    }
    auto picking = pickPeople(context, action, rows, QStringLiteral("Send to…"), pick);
    const std::optional<QList<PickRow>> picked = co_await picking;
    if (!picked) co_return std::nullopt;
    FeedAndZavevid answer;
    // The feed is known by its key. Its user id is 0, so peopleIn() leaves it out and it has to be
    // reported apart.
    answer.feed = std::any_of(picked->cbegin(), picked->cend(), [](const PickRow& row) { return row.key == "feed"; });
    answer.userIds = peopleIn(*picked);
    co_return answer;
}

}  // namespace velto
