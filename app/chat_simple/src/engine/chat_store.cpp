#include "chat_simple/src/engine/chat_store.h"

#include "e2e/src/off_loop.h"
#include "toolkit/src/debug_line.h"

#include <QFile>
#include <stdexcept>

namespace velto {

namespace {

QByteArray storeText(const Json& head, const std::vector<QByteArray>& conversations) {
    QByteArray text = json::dump(head);
    text.chop(1);  // the head's closing brace: "conversations" is always the last key
    qsizetype size = text.size() + 20;
    for (const QByteArray& one : conversations) size += one.size() + 1;
    text.reserve(size);
    text += text.size() > 1 ? QByteArrayLiteral(",\"conversations\":[") : QByteArrayLiteral("\"conversations\":[");
    for (size_t i = 0; i < conversations.size(); ++i) {
        if (i > 0) text += ',';
        text += conversations[i];
    }
    text += "]}";
    return text;
}

}  // namespace

ChatStore::ChatStore(QString path) : path_(std::move(path)) {}

QByteArray ChatStore::encode(const Conversation& conversation) {
    const ChatLines& lines = conversation.lines();
    if (lines.size() <= keptLines || conversation.isHere()) return json::dump(conversation.toJson());
    ChatLines::Builder kept;
    for (qsizetype i = lines.size() - keptLines; i < lines.size(); ++i) kept.add(ChatLine(lines[i]));
    ConversationChanges cut;
    cut.historyBefore = lines[lines.size() - keptLines].serverId;
    cut.historyDone = false;
    cut.lines = kept.finish();
    return json::dump(conversation.copyWith(cut).toJson());
}

const QByteArray* ChatStore::keptText(const Conversation& conversation) const {
    const auto identity = conversation.identity().lock();
    const auto it = texts_.find(identity.get());
    if (it == texts_.end() || it->second.identity.lock() != identity) return nullptr;
    return &it->second.text;
}

void ChatStore::seed(const Conversation& conversation, QByteArray text) {
    const auto identity = conversation.identity();
    texts_[identity.lock().get()] = Kept{identity, std::move(text)};
}

QCoro::Task<> ChatStore::write(Json head, std::vector<Conversation> conversations) {
    std::erase_if(texts_, [](const auto& entry) { return entry.second.identity.expired(); });
    std::vector<std::optional<QByteArray>> known;
    known.reserve(conversations.size());
    for (const Conversation& conversation : conversations) {
        const QByteArray* text = keptText(conversation);
        known.push_back(text ? std::optional<QByteArray>(*text) : std::nullopt);
    }
    // The conversations are immutable values, so the worker may encode them while the UI goes on.
    auto work = [path = path_, head = std::move(head), conversations, known]() {
        std::vector<QByteArray> texts;
        texts.reserve(conversations.size());
        for (size_t i = 0; i < conversations.size(); ++i) texts.push_back(known[i] ? *known[i] : encode(conversations[i]));
        writeFile(path, storeText(head, texts));
        return texts;
    };
    const std::vector<QByteArray> texts = co_await offLoop(std::move(work));
    for (size_t i = 0; i < conversations.size(); ++i) {
        if (!known[i]) seed(conversations[i], texts[i]);
    }
}

void ChatStore::writeFile(const QString& path, const QByteArray& text) {
    if (json::writeFileAtomically(path, text)) return;
    // Without a usable temporary file or rename, a direct write still keeps the changes.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
}

QCoro::Task<std::optional<ChatStore::Read>> ChatStore::read() {
    auto work = [path = path_]() { return readFile(path); };
    co_return co_await offLoop(std::move(work));
}

std::optional<ChatStore::Read> ChatStore::readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    std::optional<Json> parsed = json::parse(file.readAll());
    if (!parsed || !parsed->is_object()) throw std::runtime_error("the chat store is not a JSON object");
    Read read;
    read.head = std::move(*parsed);
    const auto found = read.head.find("conversations");
    if (found == read.head.end()) return read;
    Json list = std::move(*found);
    read.head.erase("conversations");
    if (!list.is_array()) throw std::runtime_error("the chat store's conversations are not a list");
    read.conversations.reserve(list.size());
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        std::optional<Conversation> conversation = Conversation::fromJson(entry);
        if (!conversation) continue;
        // The canonical text of what was read, not the file's own, so a reused text always
        // matches what a fresh encoding would write.
        QByteArray text = json::dump(conversation->toJson());
        read.conversations.emplace_back(std::move(*conversation), std::move(text));
    }
    return read;
}

bool ChatStore::remove() {
    QFile file(path_);
    return !file.exists() || file.remove();
}

}  // namespace velto
