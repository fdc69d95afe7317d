#include "chat_simple/src/engine/store_keeper.h"

#include "api_client/src/server_time.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

namespace {

// A burst of changes is written once, this long after its first change.
constexpr std::chrono::milliseconds keepAfter{1500};

}  // namespace

StoreKeeper::StoreKeeper(ConversationBook& book, QString path, Engine engine, QObject* owner)
    : book_(book), engine_(std::move(engine)), owner_(owner), store_(std::move(path)) {}

qint64 StoreKeeper::integerField(const Json& head, std::string_view key) {
    const Json* value = json::member(head, key);
    if (!value) return 0;
    const std::optional<qint64> whole = json::wholeNumber(*value);
    if (!whole) throw std::runtime_error(std::string("the chat store's ") + std::string(key) + " is no whole number");
    return *whole;
}

const Json& StoreKeeper::listField(const Json& head, std::string_view key) {
    static const Json empty = Json::array();
    const Json* value = json::member(head, key);
    if (!value) return empty;
    if (!value->is_array()) throw std::runtime_error(std::string("the chat store's ") + std::string(key) + " is no list");
    return *value;
}

void StoreKeeper::keep() {
    if (timer_.isActive()) return;
    timer_ = Timer::singleShot(keepAfter, [this] { startTask(QStringLiteral("chat keep"), keepNow()); }, owner_);
}

QCoro::Task<> StoreKeeper::keepNow() {
    timer_.cancel();
    co_await writes_.run();
}

QCoro::Task<> StoreKeeper::endWrites() {
    timer_.cancel();
    if (writes_.isRunning()) co_await writes_.run();
}

void StoreKeeper::forget() {
    store_.forget();
    store_.remove();
}

QCoro::Task<> StoreKeeper::readBack() {
    readAsked_ = true;
    co_await restored_.run([this] { return restore(); });
}

QCoro::Task<> StoreKeeper::write() {
    try {
        // What the file held is merged in before the file is replaced.
        if (readAsked_) co_await restored_.run([this] { return restore(); });
        std::vector<Conversation> conversations = book_.all();
        co_await store_.write(engine_.head(), std::move(conversations));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("chat keep: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> StoreKeeper::restore() {
    try {
        // A file read back after the engine went is dropped.
        std::optional<ChatStore::Read> read = co_await guarded(owner_, store_.read());
        if (!read) co_return;
        merge(std::move(*read));
        engine_.notify();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("chat kept: ") + errorText(std::current_exception()));
    }
}

void StoreKeeper::merge(ChatStore::Read read) {
    const Json& head = read.head;
    const Json* owner = json::member(head, "me");
    // A file of another account, or of nobody, is left to be replaced by the next write.
    if (!owner || !owner->is_number() || integerField(head, "me") != engine_.me()) return;
    engine_.takeHead(head);
    // Handed over whole: at the first start the book is empty and takes the read's map as it is.
    book_.putAll(std::move(read.conversations));
    store_.keepPlaces(std::move(read.places));
    mergeOlderForm(listField(head, "threads"));
}

void StoreKeeper::mergeOlderForm(const Json& threads) {
    const qint64 mine = engine_.me();
    for (const Json& thread : threads) {
        if (!thread.is_object()) continue;
        const qint64 peer = json::integerOr(thread, "peer", 0);
        const qint64 unread = json::integerOr(thread, "unread", 0);
        const Json& lines = listField(thread, "lines");
        std::vector<ChatLine> made;
        qsizetype index = 0;
        const qsizetype count = qsizetype(lines.size());
        for (const Json& entry : lines) {
            const qsizetype at = index++;
            if (!entry.is_object()) continue;
            const qint64 id = json::integerOr(entry, "id", 0);
            const bool fromMe = json::integerOr(entry, "fromUserId", 0) == mine;
            ChatLine line;
            line.id = (fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(id);
            line.text = json::text(entry, "body");
            const Json* sentAt = json::member(entry, "sentAt");
            line.at = (sentAt ? serverTime(*sentAt) : std::nullopt).value_or(Clock::nowUtc());
            line.fromMe = fromMe;
            line.serverId = id;
            if (fromMe || at < count - unread) line.readAt = line.at;
            made.push_back(std::move(line));
        }
        ConversationFields fields;
        fields.key = Conversation::keyFor(peer);
        fields.userId = peer;
        fields.lines = ChatLines(std::move(made));
        book_.put(Conversation(std::move(fields)));
    }
}

}  // namespace velto
