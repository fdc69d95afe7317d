#include "chat_simple/src/engine/chat_store.h"

#include "e2e/src/off_loop.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velto {

namespace {

// Writes the store's text: the head (its closing brace left for after "conversations", always
// the last key), then the conversations' texts one by one, never all joined in memory.
bool writeStoreText(QFile& file, const Json& head, const std::vector<QByteArray>& conversations) {
    QByteArray start = json::dump(head);
    start.chop(1);
    start += start.size() > 1 ? QByteArrayLiteral(",\"conversations\":[") : QByteArrayLiteral("\"conversations\":[");
    if (file.write(start) != start.size()) return false;
    for (size_t i = 0; i < conversations.size(); ++i) {
        if (i > 0 && !file.putChar(',')) return false;
        if (file.write(conversations[i]) != conversations[i].size()) return false;
    }
    return file.write("]}", 2) == 2 && file.flush();
}

// The end of the string whose opening quote is at `at`: just after its closing quote, or -1 when
// the text breaks off. Strings are most of a store's bytes, so their quotes are found by memchr;
// a quote preceded by an odd run of backslashes is escaped.
qsizetype stringEnd(const char* data, qsizetype size, qsizetype at) {
    qsizetype from = at + 1;
    while (from < size) {
        const void* found = std::memchr(data + from, '"', size_t(size - from));
        if (!found) return -1;
        const qsizetype quote = static_cast<const char*>(found) - data;
        qsizetype backslashes = 0;
        while (quote - 1 - backslashes > at && data[quote - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return quote + 1;
        from = quote + 1;
    }
    return -1;
}

// The byte range just after the JSON value that starts at `at` (after white space), or -1
// when the text breaks off. Only brackets and strings are followed; the parser checks the rest.
qsizetype valueEnd(const QByteArray& text, qsizetype at) {
    const qsizetype size = text.size();
    const char* data = text.constData();
    int depth = 0;
    for (qsizetype i = at; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            const qsizetype end = stringEnd(data, size, i);
            if (end < 0) return -1;
            if (depth == 0) return end;
            i = end - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;  // the end of the object or list around a plain value
            if (--depth == 0) return i + 1;
        } else if (depth == 0 && (c == ',' || c == ':')) {
            return i;
        }
    }
    return depth == 0 ? size : -1;
}

// The threads that parse and encode conversations side by side: one fewer than the machine has
// cores, at low priority, so the UI loop keeps a core while a large store is read or written.
QThreadPool& storeWorkers() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

// The store's workers give way to the UI loop: a large read or write keeps every core busy, and
// the loop must still get a core within a frame. Linux ignores Qt's priorities for normal threads,
// so there a thread of the store's pool (started at low priority) lowers its own niceness once,
// at its first task; the thread that waits for a map and runs tasks beside the pool keeps its own.
void giveWayToTheLoop() {
#ifdef Q_OS_LINUX
    thread_local const bool lowered = [] {
        if (QThread::currentThread()->priority() != QThread::LowPriority) return false;
        const auto thread = id_t(syscall(SYS_gettid));
        errno = 0;
        const int now = getpriority(PRIO_PROCESS, thread);
        return errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(19, now + 5)) == 0;
    }();
    (void)lowered;
#endif
}

qsizetype skipBlanks(const QByteArray& text, qsizetype at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    return at;
}

// The members of the root object as byte ranges, with the elements of "conversations" split
// out, so that they can be parsed apart; none when the text is not shaped as one object.
struct TopLevel {
    std::vector<std::pair<std::string, std::pair<qsizetype, qsizetype>>> head;
    std::optional<std::vector<std::pair<qsizetype, qsizetype>>> conversations;
};

std::optional<TopLevel> splitTopLevel(const QByteArray& text) {
    TopLevel parts;
    qsizetype at = skipBlanks(text, 0);
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    at = skipBlanks(text, at + 1);
    if (at < text.size() && text[at] == '}') return skipBlanks(text, at + 1) == text.size() ? std::optional(parts) : std::nullopt;
    while (true) {
        const qsizetype keyEnd = at < text.size() && text[at] == '"' ? valueEnd(text, at) : -1;
        if (keyEnd < 0) return std::nullopt;
        const std::optional<Json> key = json::parse(text.mid(at, keyEnd - at));
        at = skipBlanks(text, keyEnd);
        if (!key || !key->is_string() || at >= text.size() || text[at] != ':') return std::nullopt;
        const qsizetype begin = skipBlanks(text, at + 1);
        if (begin >= text.size()) return std::nullopt;
        const std::string name = key->get<std::string>();
        qsizetype end = -1;
        if (name == "conversations" && text[begin] == '[') {
            // The list is walked element by element, once: its end is just after its last one.
            std::vector<std::pair<qsizetype, qsizetype>> elements;
            qsizetype inner = skipBlanks(text, begin + 1);
            while (inner < text.size() && text[inner] != ']') {
                const qsizetype elementEnd = valueEnd(text, inner);
                if (elementEnd < 0 || elementEnd == inner) return std::nullopt;
                elements.emplace_back(inner, elementEnd);
                inner = skipBlanks(text, elementEnd);
                if (inner < text.size() && text[inner] == ',') inner = skipBlanks(text, inner + 1);
                else if (inner >= text.size() || text[inner] != ']') return std::nullopt;
            }
            if (inner >= text.size()) return std::nullopt;
            end = inner + 1;
            parts.conversations = std::move(elements);
        } else {
            end = valueEnd(text, begin);
            if (end < 0 || end == begin) return std::nullopt;
            std::erase_if(parts.head, [&](const auto& member) { return member.first == name; });
            parts.head.emplace_back(name, std::make_pair(begin, end));
        }
        at = skipBlanks(text, end);
        if (at < text.size() && text[at] == ',') {
            at = skipBlanks(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}' && skipBlanks(text, at + 1) == text.size()) return parts;
        return std::nullopt;
    }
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
        std::vector<QByteArray> texts(conversations.size());
        std::vector<size_t> fresh;
        for (size_t i = 0; i < conversations.size(); ++i) {
            if (known[i]) texts[i] = *known[i];
            else fresh.push_back(i);
        }
        // Conversations are encoded side by side; a write after a few changes encodes only those.
        const auto encodeOne = [&](size_t i) {
            giveWayToTheLoop();
            texts[i] = encode(conversations[i]);
        };
        if (fresh.size() > 1) QtConcurrent::blockingMap(&storeWorkers(), fresh, encodeOne);
        else if (fresh.size() == 1) texts[fresh[0]] = encode(conversations[fresh[0]]);
        writeFile(path, head, texts);
        return texts;
    };
    const std::weak_ptr<const int> alive = life_;
    const std::vector<QByteArray> texts = co_await offLoop(std::move(work));
    if (alive.expired()) co_return;
    for (size_t i = 0; i < conversations.size(); ++i) {
        if (!known[i]) seed(conversations[i], texts[i]);
    }
}

void ChatStore::writeFile(const QString& path, const Json& head, const std::vector<QByteArray>& conversations) {
    // Through a temporary file and a rename, which replaces the old file in one step.
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeStoreText(file, head, conversations)) {
        file.close();
        std::error_code error;
        std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
        if (!error) return;
        debugLine(QStringLiteral("chat store: cannot rename %1: %2").arg(temporary, QString::fromStdString(error.message())));
    } else {
        debugLine(QStringLiteral("chat store: cannot write %1: %2").arg(temporary, file.errorString()));
    }
    file.close();
    QFile::remove(temporary);
    // Without a usable temporary file or rename, a direct write still keeps the changes.
    QFile direct(path);
    if (!direct.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeStoreText(direct, head, conversations)) {
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, direct.errorString()).toStdString());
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
    const QByteArray text = file.readAll();
    const std::optional<TopLevel> parts = splitTopLevel(text);
    if (!parts) throw std::runtime_error("the chat store is not a JSON object");
    Read read;
    for (const auto& [key, value] : parts->head) {
        std::optional<Json> parsed = json::parse(text.mid(value.first, value.second - value.first));
        if (!parsed) throw std::runtime_error("the chat store is not a JSON object");
        read.head[key] = std::move(*parsed);
    }
    if (read.head.contains("conversations")) throw std::runtime_error("the chat store's conversations are not a list");
    if (!parts->conversations) return read;
    // Conversations are parsed in parallel: a large store is nearly all their lines.
    const std::vector<std::pair<qsizetype, qsizetype>>& ranges = *parts->conversations;
    std::vector<std::optional<std::pair<Conversation, QByteArray>>> made(ranges.size());
    std::atomic<bool> broken = false;
    std::vector<size_t> indexes(ranges.size());
    std::iota(indexes.begin(), indexes.end(), size_t(0));
    QtConcurrent::blockingMap(&storeWorkers(), indexes, [&](size_t i) {
        giveWayToTheLoop();
        QByteArray stored = text.mid(ranges[i].first, ranges[i].second - ranges[i].first);
        const std::optional<Json> entry = json::parse(stored);
        if (!entry) {
            broken = true;
            return;
        }
        if (!entry->is_object()) return;
        std::optional<Conversation> conversation = Conversation::fromJson(*entry);
        if (!conversation) return;
        // The file's own text is what the next write reuses while the conversation stays as read:
        // it reads back as the same conversation, and encoding every one again would cost a load
        // as much as its parse.
        made[i].emplace(std::move(*conversation), std::move(stored));
    });
    if (broken) throw std::runtime_error("the chat store is not a JSON object");
    read.conversations.reserve(made.size());
    for (auto& one : made) {
        if (one) read.conversations.push_back(std::move(*one));
    }
    return read;
}

bool ChatStore::remove() {
    QFile file(path_);
    return !file.exists() || file.remove();
}

}  // namespace velto
