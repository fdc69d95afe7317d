// The chat engine's side of the chat store: when to write, what the head holds, and merging
// what was read back at the first start.
#include "chat_simple/src/engine/velto_chat.h"

#include "api_client/src/server_time.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <stdexcept>

namespace velto {

namespace {

// A burst of changes is written once, this long after its first change.
constexpr std::chrono::milliseconds keepAfter{1500};

// A missing key reads as 0, while a value of another type throws and so ends the merge in
// restore(). A number with a fraction loses it: 12.7 gives 12.
qint64 integerField(const Json& head, std::string_view key) {
    const Json* value = json::member(head, key);
    if (!value) return 0;
    if (!value->is_number()) throw std::runtime_error(std::string("the chat store's ") + std::string(key) + " is no number");
    return value->is_number_integer() || value->is_number_unsigned() ? value->get<qint64>() : qint64(value->get<double>());
}

const Json& listField(const Json& head, std::string_view key) {
    // Static because the function returns a reference, which must stay valid when the key is
    // missing. Otherwise the result points into head and lives only as long as head does.
    static const Json empty = Json::array();
    const Json* value = json::member(head, key);
    if (!value) return empty;
    if (!value->is_array()) throw std::runtime_error(std::string("the chat store's ") + std::string(key) + " is no list");
    return *value;
}

}  // namespace

void VeltoChat::keep() {
    // A running timer is left alone, not restarted, so steady changes can't keep pushing the write
    // back: changes at 0, 1000 and 1400 ms are all written at 1500 ms.
    if (keepTimer_.isActive()) return;
    keepTimer_ = Timer::singleShot(keepAfter, [this] { startTask(QStringLiteral("chat keep"), keepNow()); }, this);
}

QCoro::Task<> VeltoChat::keepNow() {
    // The write about to start covers what the waiting timer would have written.
    keepTimer_.cancel();
    co_await writes_.run();
}

QCoro::Task<> VeltoChat::write() {
    try {
        // What the file held is merged in before the file is replaced.
        if (initialised_) co_await restored_.run([this] { return restore(); });
        // Collected after the merge, so that the list and the head both include what restore()
        // brought in.
        std::vector<Conversation> conversations = book_.all();
        co_await store_.write(storeHead(), std::move(conversations));
    } catch (...) {
        debugLine(QStringLiteral("chat keep: ") + errorText(std::current_exception()));
    }
}

// The counterpart of mergeStore(): a key added or renamed here must be read there under the same
// name and type. "me" decides whether the file is accepted at all.
Json VeltoChat::storeHead() const {
    Json head = Json::object();
    head["version"] = 2;
    head["me"] = me();
    head["cursor"] = cursor_;
    head["dedupes"] = dedupes_;
    Json pinned = Json::object();
    // JSON object keys are text, so the server ids are written as decimal digits and parsed back
    // in mergeStore().
    for (const auto& [serverId, userId] : pinners_.entries()) pinned[std::to_string(serverId)] = userId;
    head["pinnedBy"] = std::move(pinned);
    Json edited = Json::array();
    for (qint64 id : editedIds_.values()) edited.push_back(id);
    head["edited"] = std::move(edited);
    Json removed = Json::array();
    for (const QString& mark : book_.removedMarks()) removed.push_back(json::fromText(mark));
    head["removedHere"] = std::move(removed);
    Json viewed = Json::array();
    for (const QString& text : viewedOnce_.values()) viewed.push_back(json::fromText(text));
    head["viewedOnce"] = std::move(viewed);
    return head;
}

// A missing file is the normal first start and changes nothing. A read or merge that fails is only
// logged, so the write() waiting on it still goes ahead.
QCoro::Task<> VeltoChat::restore() {
    try {
        std::optional<ChatStore::Read> read = co_await store_.read();
        if (!read) co_return;
        mergeStore(std::move(*read));
        notifyListeners();
    } catch (...) {
        debugLine(QStringLiteral("chat kept: ") + errorText(std::current_exception()));
    }
}

// Taken by value so that the conversations can be moved into the book. A container of the wrong
// type throws, while a single unusable entry in one is skipped and the rest are still merged.
void VeltoChat::mergeStore(ChatStore::Read read) {
    const Json& head = read.head;
    const Json* owner = json::member(head, "me");
    // A file of another account, or of nobody, is left to be replaced by the next write.
    if (!owner || !owner->is_number() || integerField(head, "me") != me()) return;
    cursor_ = integerField(head, "cursor");
    const Json* dedupes = json::member(head, "dedupes");
    dedupes_ = dedupes && dedupes->is_boolean() && dedupes->get<bool>();
    if (const Json* pinned = json::member(head, "pinnedBy")) {
        if (!pinned->is_object()) throw std::runtime_error("the chat store's pinnedBy is no object");
        for (auto it = pinned->begin(); it != pinned->end(); ++it) {
            bool ok = false;
            const qint64 serverId = QString::fromStdString(it.key()).toLongLong(&ok);
            // A key that isn't wholly a number, or a user id that isn't an integer, drops just
            // this pin.
            if (ok && json::isInteger(it.value())) pinners_.set(serverId, it.value().get<qint64>());
        }
    }
    for (const Json& id : listField(head, "edited")) {
        if (json::isInteger(id)) editedIds_.insert(id.get<qint64>());
    }
    for (const Json& mark : listField(head, "removedHere")) {
        if (mark.is_string()) book_.takeRemovedMark(json::toText(mark));
    }
    for (const Json& text : listField(head, "viewedOnce")) {
        if (text.is_string()) viewedOnce_.insert(json::toText(text));
    }
    for (auto& [conversation, text] : read.conversations) {
        // From here on the book's own copy is used, as the one that was read has been moved away.
        const Conversation& stored = book_.put(std::move(conversation));
        // A long one is left out of the cache so that its next write cuts it.
        if (stored.lines().size() <= ChatStore::keptLines || stored.isHere()) store_.seed(stored, std::move(text));
    }
    // storeHead() writes no "threads", so for a head it wrote this gets the empty list and does
    // nothing.
    mergeOlderForm(listField(head, "threads"));
}

// Turns each entry into a conversation keyed by its peer. That form has no read times, only a
// count of unread lines, so they are worked out from each line's position.
void VeltoChat::mergeOlderForm(const Json& threads) {
    const qint64 mine = me();
    for (const Json& thread : threads) {
        if (!thread.is_object()) continue;
        const qint64 peer = json::integerOr(thread, "peer", 0);
        const qint64 unread = json::integerOr(thread, "unread", 0);
        const Json& lines = listField(thread, "lines");
        std::vector<ChatLine> made;
        qsizetype index = 0;
        const qsizetype count = qsizetype(lines.size());
        for (const Json& entry : lines) {
            // Counted before the entry is checked, so that skipped entries keep their place and
            // positions still agree with count.
            const qsizetype at = index++;
            if (!entry.is_object()) continue;
            const qint64 id = json::integerOr(entry, "id", 0);
            const bool fromMe = json::integerOr(entry, "fromUserId", 0) == mine;
            ChatLine line;
            // The prefix tells own lines from received ones: id 42 becomes "s42" if sent by this
            // account and "r42" otherwise.
            line.id = (fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(id);
            line.text = json::text(entry, "body");
            const Json* sentAt = json::member(entry, "sentAt");
            // A time that is missing or can't be read becomes the present moment, so that the line
            // is kept.
            line.at = (sentAt ? serverTime(*sentAt) : std::nullopt).value_or(Clock::nowUtc());
            line.fromMe = fromMe;
            line.serverId = id;
            // The unread lines are the last ones. With 10 lines and 3 unread, positions 0 to 6
            // count as read and 7 to 9 don't, except own lines, which are read wherever they
            // stand. The line's own time stands in for the unknown read time.
            if (fromMe || at < count - unread) line.readAt = line.at;
            made.push_back(std::move(line));
        }
        ConversationChanges changes;
        changes.lines = ChatLines(std::move(made));
        book_.put(madeConversation(Conversation::keyFor(peer), QString(), peer, false).copyWith(changes));
    }
}

}  // namespace velto
