/*
 * Turns the raw friends and requests into the three lists the panel shows, and words their
 * subtitles. membersPanelRows splits the search into words, makes a row from each record and keeps
 * it only if it matches. Nothing is stored between calls, and rows keep the order of their input.
 */
#include "zavevid/src/ui/members_panel_rows.h"

#include "account/src/services/member_name.h"

#include <QRegularExpression>

namespace velto {

namespace {

// "Ana  1001" gives "ana" and "1001"; a blank query gives an empty list.
QStringList wordsOf(const QString& query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toLower().split(blanks, Qt::SkipEmptyParts);
}

// Each word must occur somewhere in the name or the second text, in any order: "10 lee" finds "Ana
// Lee" with 1001. With no words, every row matches.
bool matches(const MemberPanelRow& row, const QStringList& words) {
    const QString haystack = row.name.toLower() + QLatin1Char(' ') + row.second.value_or(QString()).toLower();
    for (const QString& word : words) {
        if (!haystack.contains(word)) return false;
    }
    return true;
}

MemberPanelRow requestRow(MemberPanelRow::Kind kind, const FriendRequest& request) {
    return MemberPanelRow{kind, request.userId, MemberName::of(request.publicNickname, request.publicPin),
                          MemberName::secondary(request.publicNickname, request.publicPin), request};
}

QString countOf(int count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

}  // namespace

QString MemberPanelRow::subtitle() const {
    const QString part = kind == Kind::waiting     ? QStringLiteral("Wants to be your friend")
                         : kind == Kind::friendRow ? QStringLiteral("Velto One friend")
                                                   : QStringLiteral("Request sent");
    return second ? *second + QStringLiteral(" · ") + part : part;
}

// The friends part is always there, even at zero. In a search the noun follows the total, not the
// hits: "2 waiting · 0 of 1 friend · 1 sent".
QString MemberPanelRows::subtitle() const {
    QStringList parts;
    if (!waiting.isEmpty()) parts.append(QString::number(waiting.size()) + QStringLiteral(" waiting"));
    const QString one = QStringLiteral("friend");
    const QString many = QStringLiteral("zavevid");
    if (searching) parts.append(QString::number(friends.size()) + QStringLiteral(" of ") + countOf(allFriends, one, many));
    else parts.append(countOf(int(friends.size()), one, many));
    if (!sent.isEmpty()) parts.append(QString::number(sent.size()) + QStringLiteral(" sent"));
    return parts.join(QStringLiteral(" · "));
}

MemberPanelRows membersPanelRows(const QList<VeltoFriend>& friends, const QList<FriendRequest>& incoming,
                                 const QList<FriendRequest>& outgoing, const QString& search) {
    MemberPanelRows rows;
    const QString query = search.trimmed();
    rows.searching = !query.isEmpty();
    const QStringList words = wordsOf(query);
    for (const FriendRequest& request : incoming) {
        MemberPanelRow row = requestRow(MemberPanelRow::Kind::waiting, request);
        if (matches(row, words)) rows.waiting.append(std::move(row));
    }
    for (const VeltoFriend& friendRecord : friends) {
        if (!friendRecord.mutual) continue;
        // Counted before the search is applied, as this is the total in "3 of 12".
        ++rows.allFriends;
        // A display name that is missing or only blanks falls back to the public nickname and pin.
        const QString own = friendRecord.displayName.value_or(QString()).trimmed();
        MemberPanelRow row{MemberPanelRow::Kind::friendRow, friendRecord.userId,
                           own.isEmpty() ? MemberName::of(friendRecord.publicNickname, friendRecord.publicPin) : own,
                           std::nullopt, std::nullopt};
        const QString pin = friendRecord.publicPin.value_or(QString()).trimmed();
        // The pin becomes the second text only when the label doesn't already end with it, so it
        // isn't shown twice.
        if (!pin.isEmpty() && !friendRecord.label().endsWith(pin)) row.second = pin;
        if (matches(row, words)) rows.friends.append(std::move(row));
    }
    for (const FriendRequest& request : outgoing) {
        // Sent requests that are no longer pending get no row.
        if (!request.isPending()) continue;
        MemberPanelRow row = requestRow(MemberPanelRow::Kind::sent, request);
        if (matches(row, words)) rows.sent.append(std::move(row));
    }
    return rows;
}

}  // namespace velto
