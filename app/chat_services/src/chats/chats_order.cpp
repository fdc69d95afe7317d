#include "chat_services/src/chats/chats_order.h"

#include "toolkit_core/src/ascii_text.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace velto {

namespace {

QString quoted(const QString& query) { return QStringLiteral("\"") + query + QStringLiteral("\""); }

Timestamp latestAt(const Conversation& conversation) { return conversation.latestAt(); }

// Whether a name holds the lowered query, as lowering the name and looking for the query finds.
// Names in plain ASCII are searched where they are, lowering letter by letter, so the many names
// of a long list cost no copy each; a query beyond ASCII never occurs in them, as no lowered
// ASCII letter is beyond it. Other names are lowered whole (a letter may lower to two).
class NameMatch {
public:
    explicit NameMatch(QString query) : query_(std::move(query)), asciiQuery_(isAscii(query_)) {}

    const QString& query() const { return query_; }

    bool operator()(const QString& name) const {
        if (query_.isEmpty()) return true;
        if (!isAscii(name)) return name.toLower().contains(query_);
        return asciiQuery_ && containsIgnoringAsciiCase(name, query_);
    }

private:
    QString query_;
    bool asciiQuery_;
};

// The circles that pass the search, newest event first.
std::vector<int> sortedCircles(const ChatsListInput& input, const NameMatch& matches) {
    std::vector<int> circles;
    if (input.unreadOnly) return circles;
    for (int i = 0; i < input.circles.size(); ++i)
        if (matches(input.circles[i].name)) circles.push_back(i);
    std::stable_sort(circles.begin(), circles.end(),
                     [&](int a, int b) { return input.circles[b].lastAt < input.circles[a].lastAt; });
    return circles;
}

struct Merged {
    enum Kind { chat, circle } kind;
    int index;
};

void addChatRows(ChatsList& list, const ChatsListInput& input, int index, const NameMatch& matches) {
    const Conversation& conversation = std::as_const(list.conversations)[index];
    const QString& key = conversation.key();
    if (conversation.isSelf()) {
        list.rows.push_back({ChatsRowKind::yourself, index, {}, -1, -1, QStringLiteral("c:") + key});
        return;
    }
    list.rows.push_back({ChatsRowKind::chat, index, {}, -1, -1, QStringLiteral("c:") + key});
    const QList<ChatThread> threads = conversation.madeThreads();
    if (threads.isEmpty()) return;
    list.rows.push_back({ChatsRowKind::threadsLink, index, {}, -1, -1, QStringLiteral("l:") + key, input.openThreads.contains(key)});
    const QString& query = matches.query();
    if (!input.openThreads.contains(key) && query.isEmpty()) return;
    const bool chatMatches = query.isEmpty() || matches(input.nameOf(conversation));
    for (const ChatThread& thread : threads) {
        if (!chatMatches && !matches(thread.name)) continue;
        list.rows.push_back({ChatsRowKind::thread, index, thread.id, -1, -1, QStringLiteral("t:") + key + QLatin1Char('/') + thread.id});
    }
}

// The chats that pass the search and the unread filter, in the engine's order; without either,
// all of them, sharing the engine's list rather than copying each chat.
QList<Conversation> keptChats(const ChatsListInput& input, const NameMatch& matches) {
    const QString& query = matches.query();
    if (query.isEmpty() && !input.unreadOnly) return input.listed;
    QList<Conversation> kept;
    for (const Conversation& conversation : input.listed) {
        if (!query.isEmpty() && !matches(input.nameOf(conversation))) continue;
        if (input.unreadOnly && conversation.unseen() <= 0) continue;
        kept.push_back(conversation);
    }
    return kept;
}

struct ChatOrder {
    std::vector<int> indices;
    size_t head = 0;  // how many lead: Yourself and the pins
};

// Yourself first when it leads, then the pins in their stored order, then the rest.
ChatOrder chatOrder(const QList<Conversation>& kept, const QStringList& storedPins) {
    const bool yourselfFirst = !kept.isEmpty() && kept.first().isSelf();
    ChatOrder order;
    std::vector<int>& ordered = order.indices;
    ordered.reserve(size_t(kept.size()));
    if (yourselfFirst) ordered.push_back(0);
    // Each pin's place in the stored order, its first one when a key is stored twice. Chats are
    // matched by their keys' hashes first, so the many unpinned ones cost no text comparison.
    QHash<QString, int> pinPlaces;
    for (int p = 0; p < storedPins.size(); ++p)
        if (storedPins[p] != QLatin1String("self")) pinPlaces.insert(storedPins[p], std::min(pinPlaces.value(storedPins[p], p), p));
    QSet<size_t> pinHashes;
    for (auto it = pinPlaces.cbegin(); it != pinPlaces.cend(); ++it) pinHashes.insert(Conversation::keyHashOf(it.key()));
    std::vector<std::pair<int, int>> pins;  // (the pin's place, the chat's index)
    std::vector<bool> pinned(size_t(kept.size()), false);
    if (!pinPlaces.isEmpty())
        for (int i = 0; i < kept.size(); ++i) {
            if (!pinHashes.contains(kept[i].keyHash())) continue;
            if (const auto place = pinPlaces.constFind(kept[i].key()); place != pinPlaces.cend()) {
                pins.emplace_back(*place, i);
                pinned[size_t(i)] = true;
            }
        }
    std::stable_sort(pins.begin(), pins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& pin : pins) ordered.push_back(pin.second);
    order.head = ordered.size();
    for (int i = yourselfFirst ? 1 : 0; i < kept.size(); ++i)
        if (!pinned[size_t(i)]) ordered.push_back(i);
    return order;
}

// Circles slot in by their last event, never above Yourself or a pin; a circle as new as a chat
// comes first.
std::vector<Merged> withCircles(const ChatOrder& order, const QList<Conversation>& kept, const ChatsListInput& input,
                                const NameMatch& matches) {
    const std::vector<int>& ordered = order.indices;
    const std::vector<int> circles = sortedCircles(input, matches);
    std::vector<Merged> merged;
    merged.reserve(ordered.size() + circles.size());
    for (size_t i = 0; i < order.head; ++i) merged.push_back({Merged::chat, ordered[i]});
    size_t nextCircle = 0;
    for (size_t i = order.head; i < ordered.size(); ++i) {
        const Timestamp at = latestAt(kept[ordered[i]]);
        while (nextCircle < circles.size() && !(input.circles[circles[nextCircle]].lastAt < at))
            merged.push_back({Merged::circle, circles[nextCircle++]});
        merged.push_back({Merged::chat, ordered[i]});
    }
    for (; nextCircle < circles.size(); ++nextCircle) merged.push_back({Merged::circle, circles[nextCircle]});
    return merged;
}

// Zavevid with no chat that holds a line.
std::vector<int> offeredFriends(const ChatsListInput& input, const NameMatch& matches) {
    std::vector<int> offered;
    if (input.unreadOnly) return offered;
    for (int i = 0; i < input.friends.size(); ++i) {
        const ListedFriend& friendRow = input.friends[i];
        if (input.friendsWithChats.contains(friendRow.userId)) continue;
        if (matches(friendRow.label)) offered.push_back(i);
    }
    return offered;
}

// What the list says in place of rows when it has none: false when it has some.
bool setEmpty(ChatsList& list, const ChatsListInput& input, const QString& query, bool noChats, bool noRows) {
    if (noChats && input.unreadOnly) {
        list.empty = ChatsEmpty::noUnread;
        list.emptyText = query.isEmpty() ? QStringLiteral("No unread chats.")
                                         : QStringLiteral("No unread chats match ") + quoted(query) + QLatin1Char('.');
        return true;
    }
    if (!noRows) return false;
    if (!query.isEmpty()) {
        list.empty = ChatsEmpty::noMatch;
        list.emptyText = QStringLiteral("No chats match ") + quoted(query) + QLatin1Char('.');
    } else if (input.friendsLoading) {
        list.empty = ChatsEmpty::loadingFriends;
        list.emptyText = QStringLiteral("Loading your Velto One friends…");
    } else {
        list.empty = ChatsEmpty::nothing;
    }
    return true;
}

void addRows(ChatsList& list, const ChatsListInput& input, const std::vector<Merged>& merged,
             const std::vector<int>& offered, const NameMatch& matches) {
    list.rows.reserve(merged.size() + offered.size() + 1);
    for (const Merged& entry : merged) {
        if (entry.kind == Merged::circle) {
            list.rows.push_back({ChatsRowKind::circle, -1, {}, entry.index, -1,
                                 QStringLiteral("o:") + QString::number(input.circles[entry.index].id)});
        } else {
            addChatRows(list, input, entry.index, matches);
        }
    }
    if (offered.empty()) return;
    list.rows.push_back({ChatsRowKind::startHeading, -1, {}, -1, -1, QStringLiteral("h")});
    for (int index : offered)
        list.rows.push_back({ChatsRowKind::friendRow, -1, {}, -1, index,
                             QStringLiteral("f:") + QString::number(input.friends[index].userId)});
}

}  // namespace

QString chatsQuery(const QString& search) { return search.trimmed().toLower(); }

ChatsList buildChatsList(const ChatsListInput& input) {
    ChatsList list;
    const NameMatch matches(chatsQuery(input.search));
    list.conversations = keptChats(input, matches);
    const ChatOrder order = chatOrder(list.conversations, input.pins);
    const std::vector<Merged> merged = withCircles(order, list.conversations, input, matches);
    const std::vector<int> offered = offeredFriends(input, matches);
    if (setEmpty(list, input, matches.query(), order.indices.empty(), merged.empty() && offered.empty())) return list;
    addRows(list, input, merged, offered, matches);
    return list;
}

}  // namespace velto
