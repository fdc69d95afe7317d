#include "chat_simple/src/engine/chat_store.h"

#include "chat_simple/src/engine/store_workers.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/received_bounds.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"

#include <QFile>
#include <QHashFunctions>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velto {

namespace {

// Writes the store's text: the head (its closing brace left for after "conversations", always
// the last key), then the conversations' texts one by one, never all joined in memory. `textOf`
// gives each conversation's text (valid until the next call), and `places` is set to where each
// one went in the file.
template <typename TextOf>
bool writeStoreText(QFile& file, const Json& head, size_t count, TextOf textOf, std::vector<ChatStore::Stored>& places) {
    QByteArray start = json::dump(head);
    start.chop(1);
    start += start.size() > 1 ? QByteArrayLiteral(",\"conversations\":[") : QByteArrayLiteral("\"conversations\":[");
    if (file.write(start) != start.size()) return false;
    places.assign(count, ChatStore::Stored{});
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && !file.putChar(',')) return false;
        const auto [text, hash] = textOf(i);
        places[i] = ChatStore::Stored{file.pos(), text->size(), hash};
        if (file.write(*text) != text->size()) return false;
    }
    return file.write("]}", 2) == 2 && file.flush();
}

// Opens the store file for a new text; it holds the member's chats, so only they may read it,
// also where an older file was open to others.
bool openOwnerOnly(QFile& file) {
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) && file.setPermissions(ownerOnly);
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

qsizetype skipBlanks(const QByteArray& text, qsizetype at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    return at;
}

// A read that keeps `longest` bytes of a string gains little from leaving out less than this.
constexpr qsizetype shortestGap = 64 * 1024;
// A line's text is held to its bound as it is read, and the cut's search for a character
// boundary looks only a few code units past it: this much of the text is all that can count.
constexpr size_t lineTextKept = 64 * 1024;
static_assert(lineTextKept > 8 * size_t(received_bounds::textLimit));

// The far end of the string from the quote at `open` to the one at `close` that a read keeping
// its first `longest` bytes can leave out, or none when that is short. The one-pass reader stops
// keeping a string at the first character after `longest` bytes of its text, so the part kept
// holds at least that many and some to spare: a byte outside escapes is one byte of text, and
// an escape (found by memchr) at least one. The cut never falls just after a backslash that
// starts an escape, nor inside a character: the closing quote put after the kept part must not
// read escaped, and a part that the reader keeps whole must be whole characters.
std::optional<ChatStore::Gap> gapOf(const char* data, qsizetype open, qsizetype close, size_t longest) {
    const qsizetype wanted = qsizetype(longest) + 32;
    qsizetype cut = open + 1;
    qsizetype text = 0;
    while (text < wanted) {
        const void* found = std::memchr(data + cut, '\\', size_t(std::max<qsizetype>(close - cut, 0)));
        const qsizetype escape = found ? static_cast<const char*>(found) - data : close;
        if (escape - cut >= wanted - text) {
            cut += wanted - text;
            break;
        }
        text += escape - cut + 1;
        cut = escape + (escape + 1 < close && data[escape + 1] == 'u' ? 6 : 2);
        if (cut >= close) return std::nullopt;
    }
    if (close - cut < shortestGap) return std::nullopt;
    // Not inside a character: a kept part shorter than the reader's longest string is read whole.
    while ((uchar(data[cut]) & 0xC0) == 0x80) --cut;
    qsizetype run = 0;
    while (data[cut - 1 - run] == '\\') ++run;
    if (run % 2 == 1) --cut;
    return ChatStore::Gap{cut, close};
}

// Where a walk over a value notes the gaps of its long strings.
struct GapsWanted {
    size_t longest = 0;
    std::vector<ChatStore::Gap>& gaps;
};

// The byte range just after the JSON value that starts at `at` (after white space), or -1
// when the text breaks off. Only brackets and strings are followed; the parser checks the rest.
// A walk that wants gaps is over one conversation, and also follows which member it is in: the
// text of a line, the member "text" of an object in the conversation's list "lines", needs less
// of itself kept than any other string.
qsizetype valueEnd(const QByteArray& text, qsizetype at, const GapsWanted* wanted = nullptr) {
    const qsizetype size = text.size();
    const char* data = text.constData();
    int depth = 0;
    bool linesNamed = false;  // the member last named in the conversation is "lines"
    bool inLines = false;
    bool textNamed = false;  // the member last named in a line is "text"
    for (qsizetype i = at; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            const qsizetype end = stringEnd(data, size, i);
            if (end < 0) return -1;
            if (wanted) {
                const qsizetype after = skipBlanks(text, end);
                const bool name = after < size && data[after] == ':';
                const auto spelled = [&](std::string_view word) {
                    return size_t(end - i - 2) == word.size() && std::memcmp(data + i + 1, word.data(), word.size()) == 0;
                };
                if (name && depth == 1) linesNamed = spelled("lines");
                if (name && depth == 3) textNamed = spelled("text");
                const size_t kept = !name && depth == 3 && inLines && textNamed ? lineTextKept : wanted->longest;
                if (size_t(end - i) > kept + size_t(shortestGap)) {
                    if (const auto gap = gapOf(data, i, end - 1, kept)) wanted->gaps.push_back(*gap);
                }
            }
            if (depth == 0) return end;
            i = end - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth == 2) inLines = c == '[' && linesNamed;
            if (depth == 3) textNamed = false;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;  // the end of the object or list around a plain value
            if (--depth == 0) return i + 1;
        } else if (depth == 0 && (c == ',' || c == ':')) {
            return i;
        }
    }
    return depth == 0 ? size : -1;
}


// The members of the root object as byte ranges, with the elements of "conversations" split
// out, so that they can be parsed apart, each with the gaps of its strings much longer than
// `longest` bytes; none when the text is not shaped as one object.
struct TopLevel {
    std::vector<std::pair<std::string, std::pair<qsizetype, qsizetype>>> head;
    std::optional<std::vector<std::pair<qsizetype, qsizetype>>> conversations;
    std::vector<std::vector<ChatStore::Gap>> gaps;
};

std::optional<TopLevel> splitTopLevel(const QByteArray& text, size_t longest) {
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
                std::vector<ChatStore::Gap> gaps;
                const GapsWanted wanted{longest, gaps};
                const qsizetype elementEnd = valueEnd(text, inner, &wanted);
                if (elementEnd < 0 || elementEnd == inner) return std::nullopt;
                elements.emplace_back(inner, elementEnd);
                parts.gaps.push_back(std::move(gaps));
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

std::vector<ChatStore::Gap> ChatStore::gapsOf(QByteArrayView text, size_t longest) {
    std::vector<Gap> gaps;
    const GapsWanted wanted{longest, gaps};
    if (valueEnd(QByteArray::fromRawData(text.data(), text.size()), 0, &wanted) < 0) return {};
    return gaps;
}

QByteArray ChatStore::encode(const Conversation& conversation) {
    const ChatLines& lines = conversation.lines();
    if (lines.size() <= keptLines || conversation.isHere()) return chatjson::dumpText(conversation.toJson());
    ChatLines::Builder kept;
    for (qsizetype i = lines.size() - keptLines; i < lines.size(); ++i) kept.add(ChatLine(lines[i]));
    ConversationChanges cut;
    cut.historyBefore = lines[lines.size() - keptLines].serverId;
    cut.historyDone = false;
    cut.lines = kept.finish();
    return chatjson::dumpText(conversation.copyWith(cut).toJson());
}

size_t ChatStore::hashOf(QByteArrayView text) { return qHash(text, size_t(0)); }

namespace {

const void* placeKey(const Conversation& conversation) { return conversation.identity().lock().get(); }

std::optional<ChatStore::Stored> placeOf(const ChatStore::Places& places, const Conversation& conversation) {
    const auto identity = conversation.identity().lock();
    const auto it = places.find(identity.get());
    if (it == places.end() || it->second.identity.lock() != identity) return std::nullopt;
    return it->second.stored;
}

}  // namespace

void ChatStore::keepPlaces(Places places) {
    if (places_.empty()) {
        places_ = std::move(places);
        return;
    }
    for (auto& [key, kept] : places) places_.insert_or_assign(key, std::move(kept));
}

QCoro::Task<> ChatStore::write(Json head, std::vector<Conversation> conversations) {
    // The conversations are immutable values, so the workers may encode them while the UI goes
    // on. The kept places go with them, and the write gives back those in the new file (the
    // places of conversations it did not write are gone with the old file).
    struct Done {
        Places places;
        std::optional<Stamp> stamp;
    };
    auto work = [path = path_, head = std::move(head), conversations = std::move(conversations), known = std::move(places_),
                 trusted = stamp_]() {
        std::vector<std::optional<Stored>> kept;
        kept.reserve(conversations.size());
        for (const Conversation& conversation : conversations) kept.push_back(placeOf(known, conversation));
        std::vector<QByteArray> texts(conversations.size());
        auto fresh = std::make_shared<std::vector<Conversation>>();
        std::vector<size_t> at;
        for (size_t i = 0; i < conversations.size(); ++i) {
            if (kept[i]) continue;
            fresh->push_back(conversations[i]);
            at.push_back(i);
        }
        // Conversations are encoded side by side; a write after a few changes encodes only those.
        if (fresh->size() == 1) {
            texts[at[0]] = encode(fresh->front());
        } else if (fresh->size() > 1) {
            std::vector<QByteArray> made =
                store_workers::sideBySide<QByteArray>(fresh->size(), [fresh](size_t i) { return encode((*fresh)[i]); });
            for (size_t i = 0; i < made.size(); ++i) texts[at[i]] = std::move(made[i]);
        }
        const Written written = writeFile(path, head, conversations, texts, kept, trusted);
        auto done = std::make_shared<Done>();
        done->stamp = written.stamp;
        done->places.reserve(conversations.size());
        for (size_t i = 0; i < conversations.size(); ++i) {
            done->places.insert_or_assign(placeKey(conversations[i]), Kept{conversations[i].identity(), written.places[i]});
        }
        return done;
    };
    places_.clear();
    const std::weak_ptr<const int> alive = life_;
    const std::shared_ptr<Done> done = co_await offLoop(std::move(work));
    if (alive.expired()) co_return;
    stamp_ = done->stamp;
    places_ = std::move(done->places);
}

std::optional<ChatStore::Stamp> ChatStore::stampOf(const QString& path) {
    const std::filesystem::path file(path.toStdU16String());
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return Stamp{qint64(size), qint64(modified.time_since_epoch().count())};
}

ChatStore::Written ChatStore::writeFile(const QString& path, const Json& head, const std::vector<Conversation>& conversations,
                                        std::vector<QByteArray>& texts, const std::vector<std::optional<Stored>>& kept,
                                        std::optional<Stamp> trusted) {
    // Kept texts are copied from the file being replaced, one at a time, once it is known to
    // still hold them: it was not changed since this store read or wrote it, or the text has
    // its hash. A text it no longer holds is encoded again.
    const bool unchanged = trusted && stampOf(path) == trusted;
    QFile old(path);
    const bool anyKept = std::any_of(kept.begin(), kept.end(), [](const auto& place) { return place.has_value(); });
    if (anyKept && !old.open(QIODevice::ReadOnly)) debugLine(QStringLiteral("chat store: cannot read back %1").arg(path));
    QByteArray copied;
    const auto fromOld = [&](size_t i) {
        if (!kept[i] || !old.isOpen()) return false;
        copied.resize(kept[i]->size);
        return old.seek(kept[i]->at) && old.read(copied.data(), copied.size()) == copied.size() &&
               (unchanged || hashOf(copied) == kept[i]->hash);
    };
    const auto textOf = [&](size_t i) -> std::pair<const QByteArray*, size_t> {
        if (texts[i].isNull() && fromOld(i)) return {&copied, kept[i]->hash};
        if (texts[i].isNull()) texts[i] = encode(conversations[i]);
        return {&texts[i], hashOf(texts[i])};
    };
    Written written;
    std::vector<Stored>& places = written.places;
    // Through a temporary file and a rename, which replaces the old file in one step.
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (openOwnerOnly(file) && writeStoreText(file, head, conversations.size(), textOf, places)) {
        file.close();
        old.close();
        std::error_code error;
        std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
        if (!error) {
            written.stamp = stampOf(path);
            return written;
        }
        debugLine(QStringLiteral("chat store: cannot rename %1: %2").arg(temporary, QString::fromStdString(error.message())));
    } else {
        debugLine(QStringLiteral("chat store: cannot write %1: %2").arg(temporary, file.errorString()));
    }
    file.close();
    QFile::remove(temporary);
    // Without a usable temporary file or rename, a direct write still keeps the changes. It
    // replaces the file the kept texts are in, so they are all taken from it first.
    if (!old.isOpen() && anyKept) old.open(QIODevice::ReadOnly);
    for (size_t i = 0; i < conversations.size(); ++i) {
        if (!texts[i].isNull()) continue;
        texts[i] = fromOld(i) ? copied : encode(conversations[i]);
        copied = QByteArray();
    }
    old.close();
    QFile direct(path);
    if (!openOwnerOnly(direct) || !writeStoreText(direct, head, conversations.size(), textOf, places)) {
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, direct.errorString()).toStdString());
    }
    direct.close();
    written.stamp = stampOf(path);
    return written;
}

QCoro::Task<std::optional<ChatStore::Read>> ChatStore::read() {
    // Handed over by pointer: the awaited result is a copy, and a copy of thousands of
    // conversations and their places would be made and dropped on the UI loop.
    auto work = [path = path_]() {
        auto read = std::make_shared<std::optional<Read>>(readFile(path));
        // The parse's JSON trees, larger than the lines they become, were freed in the arenas of
        // the workers that made them, between the lines kept there. Those threads seldom
        // allocate again, so the allocator would hold the freed pages for the life of the
        // program; they are handed back once, here, off the UI loop.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        return read;
    };
    const std::weak_ptr<const int> alive = life_;
    const std::shared_ptr<std::optional<Read>> read = co_await offLoop(std::move(work));
    if (*read && !alive.expired()) stamp_ = (*read)->stamp;
    co_return std::move(*read);
}

namespace {

// The open store file, shared by a read and its parsing runs, which may outlast it: a late run on
// a worker finds its item done by another thread. Each run copies its part out of the file.
struct StoreSource {
    QFile file;
    std::mutex reading;

    // The bytes [from, to) of the file as opened, less the gaps that lie in them; none where it
    // was cut shorter since.
    std::optional<QByteArray> read(qint64 from, qint64 to, const std::vector<ChatStore::Gap>& gaps = {}) {
        qint64 size = to - from;
        for (const ChatStore::Gap& gap : gaps) size -= gap.to - gap.from;
        QByteArray bytes(size, Qt::Uninitialized);
        qint64 filled = 0;
        const std::lock_guard held(reading);
        const auto piece = [&](qint64 at, qint64 end) {
            return file.seek(at) && file.read(bytes.data() + filled, end - at) == end - at && (filled += end - at, true);
        };
        qint64 at = from;
        for (const ChatStore::Gap& gap : gaps) {
            if (!piece(at, gap.from)) return std::nullopt;
            at = gap.to;
        }
        if (!piece(at, to)) return std::nullopt;
        return bytes;
    }
};

// One conversation of the store, from its text at [from, to) of the file; `gaps` are the far
// ends of its long texts, which the one-pass read leaves in the file.
struct ParsedConversation {
    bool broken = false;
    // A line was held to its bounds, so the file's text is no longer this conversation's, or
    // the text was read without its gaps; either way the next write encodes it again.
    bool cut = false;
    std::optional<std::pair<Conversation, ChatStore::Stored>> made;
};

ParsedConversation parseConversation(StoreSource& source, qint64 from, qint64 to, const std::vector<ChatStore::Gap>& gaps,
                                     size_t longest) {
    ParsedConversation one;
    std::optional<QByteArray> stored;
    std::optional<Json> entry;
    // The far ends of its long texts are not even copied out of the file where the one pass
    // reads it: they would be passed over unread. Where the full parser is needed, it
    // reads the whole text.
    if (!gaps.empty()) {
        stored = source.read(from, to, gaps);
        if (stored) entry = chatjson::parseTextInOnePass(*stored, longest);
    }
    if (!entry) {
        stored = source.read(from, to);
        if (stored) entry = chatjson::parseText(*stored, longest);
    }
    if (!entry) {
        one.broken = true;
        return one;
    }
    if (!entry->is_object()) return one;
    std::optional<Conversation> conversation = Conversation::fromJson(*entry);
    if (!conversation) return one;
    // A line kept before received lines were held to their bounds shows (and is written) cut.
    ChatLines lines = conversation->lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (received_bounds::withinBounds(lines[i])) continue;
        lines = lines.replaced(i, received_bounds::boundedLine(lines[i]));
        one.cut = true;
    }
    if (one.cut) {
        ConversationChanges changes;
        changes.lines = std::move(lines);
        conversation = conversation->copyWith(changes);
    }
    // The file's own text is what the next write reuses while the conversation stays as read:
    // it reads back as the same conversation, and encoding every one again would cost a load
    // as much as its parse.
    // A cut one's text is not reused, nor one read without its gaps, whose hash is not known.
    one.cut = one.cut || stored->size() != to - from;
    one.made.emplace(std::move(*conversation), ChatStore::Stored{from, to - from, one.cut ? 0 : ChatStore::hashOf(*stored)});
    return one;
}

}  // namespace

std::optional<ChatStore::Read> ChatStore::readFile(const QString& path) {
    const auto source = std::make_shared<StoreSource>();
    QFile& file = source->file;
    file.setFileName(path);
    if (!file.exists()) return std::nullopt;
    const std::optional<Stamp> stamp = stampOf(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    // The top level is found through a mapping where it can be, so that a large store is never
    // copied whole onto the heap. The mapping ends with this read: a run still reading it later,
    // after the file was cut shorter (by another instance, a sync tool or a direct write of ours),
    // would end the program with a bus error.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const auto unmap = qScopeGuard([&] {
        const std::lock_guard held(source->reading);
        if (mapped) file.unmap(mapped);
    });
    const QByteArray text = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
    // A text past the hard size is past every line's bound (and a sealed body that long is not
    // kept), so only enough of it is read to leave it past that size.
    constexpr size_t longest = size_t(received_bounds::bytesLimit) + 1;
    const std::optional<TopLevel> parts = splitTopLevel(text, longest);
    if (!parts) throw std::runtime_error("the chat store is not a JSON object");
    const auto slice = [&](std::pair<qsizetype, qsizetype> range) {
        return QByteArray::fromRawData(text.constData() + range.first, range.second - range.first);
    };
    Read read;
    read.stamp = stamp;
    for (const auto& [key, value] : parts->head) {
        std::optional<Json> parsed = json::parse(slice(value));
        if (!parsed) throw std::runtime_error("the chat store is not a JSON object");
        read.head[key] = std::move(*parsed);
    }
    if (read.head.contains("conversations")) throw std::runtime_error("the chat store's conversations are not a list");
    if (!parts->conversations) return read;
    // Conversations are parsed in parallel: a large store is nearly all their lines.
    auto ranges = std::make_shared<const std::vector<std::pair<qsizetype, qsizetype>>>(*parts->conversations);
    auto gaps = std::make_shared<const std::vector<std::vector<Gap>>>(parts->gaps);
    std::vector<ParsedConversation> parsed =
        store_workers::sideBySide<ParsedConversation>(ranges->size(), [source, ranges, gaps](size_t i) {
            const auto [from, to] = (*ranges)[i];
            return parseConversation(*source, from, to, (*gaps)[i], longest);
        });
    if (std::any_of(parsed.begin(), parsed.end(), [](const ParsedConversation& one) { return one.broken; })) {
        throw std::runtime_error("the chat store is not a JSON object");
    }
    for (const ParsedConversation& one : parsed) {
        if (!one.made) continue;
        const auto& [conversation, stored] = *one.made;
        if (const Conversation* earlier = read.conversations.find(conversation.key())) read.places.erase(placeKey(*earlier));
        const Conversation& kept = read.conversations.put(conversation);
        // A long one is left out so that its next write cuts it.
        if (!one.cut && (kept.lines().size() <= keptLines || kept.isHere())) read.places.insert_or_assign(placeKey(kept), Kept{kept.identity(), stored});
    }
    return read;
}

bool ChatStore::remove() {
    QFile file(path_);
    return !file.exists() || file.remove();
}

}  // namespace velto
