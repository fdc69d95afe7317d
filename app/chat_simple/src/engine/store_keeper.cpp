#include "chat_simple/src/engine/store_keeper.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/engine/line_sender.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"
#include "toolkit_core/src/owned_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace velto {

namespace {

// A burst of changes is written once, this long after its first change.
constexpr std::chrono::milliseconds keepAfter{1500};

}  // namespace

StoreKeeper::StoreKeeper(ConversationBook& book, QString path, AccountSession& account, ChatEvents& events, SyncState& cursor,
                         LineMarks& marks, LineSender& sender, QObject* owner)
    : book_(book),
      account_(account),
      events_(events),
      cursor_(cursor),
      marks_(marks),
      sender_(sender),
      owner_(owner),
      store_(std::move(path)) {}

Json StoreKeeper::head() const {
    Json head = Json::object();
    head["version"] = 2;
    head["me"] = account_.me();
    head["cursor"] = cursor_.value();
    head["dedupes"] = sender_.dedupes();
    marks_.writeTo(head);
    Json removed = Json::array();
    for (const QString& mark : book_.removedMarks()) removed.push_back(json::fromText(mark));
    head["removedHere"] = std::move(removed);
    marks_.writeViewedTo(head);
    return head;
}

void StoreKeeper::takeHead(const Json& head) {
    // A cursor that is no whole number (damaged, or past 64 bits) only means reading the service's
    // lines from the start again, as with none; the chats and marks of the file still load.
    const Json* cursor = json::member(head, "cursor");
    cursor_.set(cursor ? json::wholeNumber(*cursor).value_or(0) : 0);
    const Json* dedupes = json::member(head, "dedupes");
    sender_.takeDedupes(dedupes && dedupes->is_boolean() && dedupes->get<bool>());
    marks_.takeFrom(head);
    for (const Json& mark : listField(head, "removedHere")) {
        if (mark.is_string()) book_.takeRemovedMark(json::toText(mark));
    }
    marks_.takeViewedFrom(head);
}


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
    return value && value->is_array() ? *value : empty;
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
    auto writing = attempt([&]() -> QCoro::Task<> {
        // What the file held is merged in before the file is replaced.
        if (readAsked_) {
            auto merging = restored_.run([this] { return restore(); });
            co_await merging;
        }
        std::vector<Conversation> conversations = book_.all();
        auto storing = store_.write(head(), std::move(conversations));
        co_await storing;
    });
    if (const Attempt<> written = co_await writing; !written) debugLine(QStringLiteral("chat keep: ") + errorText(written.failure()));
}

QCoro::Task<> StoreKeeper::restore() {
    // A file read back after the engine went is dropped.
    auto reading = attempt([&] { return guarded(owner_, store_.read()); });
    Attempt<std::optional<ChatStore::Read>> read = co_await reading;
    if (!read) {
        co_await keepUnreadable(errorText(read.failure()));
        co_return;
    }
    if (!*read) co_return;
    try {
        merge(std::move(**read));
        events_.notice();
    } catch (...) {
        debugLine(QStringLiteral("chat kept: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> StoreKeeper::keepUnreadable(QString error) {
    // The next write replaces the file, and the chats kept only on this device live nowhere
    // else: its bytes are kept aside first, in one copy that the next unreadable file replaces.
    const QString copy = QFileInfo(path()).dir().filePath(QStringLiteral("velto_chat.unreadable.json"));
    auto copying = guarded(owner_, offLoop([from = path(), copy] {
        QFile::remove(copy);
        return QFile::copy(from, copy) && QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }));
    const bool copied = co_await copying;
    debugLine(QStringLiteral("chat kept: ") + error +
              (copied ? QStringLiteral("; its bytes are kept in ") : QStringLiteral("; cannot keep its bytes in ")) + copy);
}

void StoreKeeper::merge(ChatStore::Read read) {
    const Json& head = read.head;
    const Json* owner = json::member(head, "me");
    // A file of another account, or of nobody, is left to be replaced by the next write.
    if (!owner || !owner->is_number() || integerField(head, "me") != account_.me()) return;
    // The chats first: they are what a failure further on must not cost.
    // Handed over whole: at the first start the book is empty and takes the read's map as it is.
    book_.putAll(std::move(read.conversations));
    store_.keepPlaces(std::move(read.places));
    mergeOlderForm(listField(head, "threads"));
    takeHead(head);
}

void StoreKeeper::mergeOlderForm(const Json& threads) {
    const qint64 mine = account_.me();
    for (const Json& thread : threads) {
        if (!thread.is_object()) continue;
        const qint64 peer = json::integerOr(thread, "peer", 0);
        const qint64 unread = json::integerOr(thread, "unread", 0);
        // A thread whose lines are no list is left out, not made an empty chat.
        const Json* stored = json::member(thread, "lines");
        if (stored && !stored->is_array()) continue;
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
