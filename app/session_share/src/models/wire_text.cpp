/*
 * Writes and reads JSON text straight over its bytes, handing to the JSON library what the quick
 * code does not take. Both directions rest on plainUntil, which finds the next byte that needs
 * attention so that the run before it is handled in one piece, and on sequenceLength, which checks
 * UTF-8. read tries a QuickReader on the whole text and, when that gives up, has the library parse
 * the same bytes from the start. readTexts is a stricter path for two fixed frame layouts: it
 * fills Qt texts without building a Json, and writeTexts appends the matching part of such a
 * frame.
 */
#include "session_share/src/models/wire_text.h"

#include "platform/src/json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::wireText {

namespace {

using Byte = unsigned char;

// The first byte from `at` that a JSON string does not hold as it is (a control character, a
// quote, a backslash, or a byte above 0x7F, which may start a code point to check), or `end`.
const Byte* plainUntil(const Byte* at, const Byte* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    // Gives 0xFF in the place of each odd byte and 0 elsewhere, so that results can be joined with
    // OR and turned into a bit mask. The load is the unaligned one, as a run may start at any
    // address.
    const auto oddIn = [&](const Byte* from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // Signed, so bytes above 0x7F count as below the space too.
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                            _mm_cmplt_epi8(bytes, space));
    };
    // Long plain runs (a large text, a sealed frame's base64) go sixty-four bytes a step; the
    // step that holds an odd byte is looked at again sixteen at a time.
    while (end - at >= 64) {
        // The joined result tells that one of the 64 bytes is odd, not which, so the break leaves
        // `at` where it was for the narrower loop.
        const __m128i odd = _mm_or_si128(_mm_or_si128(oddIn(at), oddIn(at + 16)), _mm_or_si128(oddIn(at + 32), oddIn(at + 48)));
        if (_mm_movemask_epi8(odd)) break;
        at += 64;
    }
    // Whole blocks only, so no load goes past `end`. The byte loop after it finishes the last 15
    // bytes or fewer, or does all the work where SSE2 is absent.
    while (end - at >= 16) {
        // Bit i of the mask stands for byte i, so the count of trailing zero bits is the offset of
        // the first odd byte: a mask of binary 101000 gives at + 3. The count is undefined for
        // zero, which the condition rules out.
        if (const int mask = _mm_movemask_epi8(oddIn(at))) return at + __builtin_ctz(unsigned(mask));
        at += 16;
    }
#endif
    while (at < end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\') ++at;
    return at;
}

// True for 0x80 to 0xBF, the bytes that may follow a lead byte.
bool continuation(Byte c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of a code point above 0x7F at `at`, or 0 for an
// overlong form, a surrogate, a code point above U+10FFFF or a cut sequence.
int sequenceLength(const Byte* at, const Byte* end) {
    // Needs at < end, which the callers check first; the bytes after the lead are read only once
    // `left` shows they are there.
    const Byte lead = at[0];
    const std::ptrdiff_t left = end - at;
    // Two-byte leads begin at 0xC2, because 0xC0 and 0xC1 could only spell code points below 0x80,
    // which one byte holds.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && continuation(at[1]) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continuation(at[1]) || !continuation(at[2])) return 0;
        // After 0xE0 a second byte below 0xA0 would spell a code point under U+0800, which fits in
        // two bytes. After 0xED one above 0x9F would give a surrogate: ED A0 80 is U+D800.
        if (lead == 0xE0 && at[1] < 0xA0) return 0;
        if (lead == 0xED && at[1] > 0x9F) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continuation(at[1]) || !continuation(at[2]) || !continuation(at[3])) return 0;
        // The same limits for four bytes: F0 8F BF BF would be U+FFFF, which fits in three, and F4
        // 90 80 80 would be U+110000, past the last code point.
        if (lead == 0xF0 && at[1] < 0x90) return 0;
        if (lead == 0xF4 && at[1] > 0x8F) return 0;
        return 4;
    }
    // Left over are stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards, none of which starts a
    // sequence.
    return 0;
}

void writeEscape(std::string& out, Byte c) {
    out.push_back('\\');
    switch (c) {
    case '"': out.push_back('"'); return;
    case '\\': out.push_back('\\'); return;
    case '\b': out.push_back('b'); return;
    case '\t': out.push_back('t'); return;
    case '\n': out.push_back('n'); return;
    case '\f': out.push_back('f'); return;
    case '\r': out.push_back('r'); return;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char code[] = {'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(code, sizeof code);
    }
    }
}

// False, with part of the string written, when the text is not well-formed UTF-8.
bool writeWellFormed(std::string& out, const std::string& text) {
    const Byte* at = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = at + text.size();
    // `run` is the start of the bytes not yet copied. Well-formed sequences above 0x7F stay inside
    // the run, and only an escape ends it: for a"b the loop copies a, writes \" and leaves b to
    // the last append.
    const Byte* run = at;
    out.push_back('"');
    while ((at = plainUntil(at, end)) < end) {
        const Byte c = *at;
        if (c >= 0x80) {
            const int length = sequenceLength(at, end);
            if (length == 0) return false;
            at += length;
        } else {
            out.append(reinterpret_cast<const char*>(run), std::size_t(at - run));
            writeEscape(out, c);
            run = ++at;
        }
    }
    out.append(reinterpret_cast<const char*>(run), std::size_t(end - run));
    out.push_back('"');
    return true;
}

template <typename Number>
void writeNumber(std::string& out, Number number) {
    // The longest 64-bit number, -9223372036854775808, takes 20 characters, so to_chars has room
    // and its error code is not looked at.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

// Reads the plain forms; gives up (false) on anything else, which the library then reads.
class QuickReader {
public:
    // Holds pointers into the caller's bytes, which must outlive the reader.
    QuickReader(const char* begin, const char* end)
        : at_(reinterpret_cast<const Byte*>(begin)), end_(reinterpret_cast<const Byte*>(end)) {}

    // True only when a single value, with optional space around it, fills the whole text. After
    // false, `out` may be partly filled and must not be used.
    bool document(Json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_;
    }

private:
    // Deeper values go to the library, whose reader keeps no call stack.
    static constexpr int deepest = 200;

    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // Expects the space before the value to be skipped already, and on success leaves at_ just
    // behind the value. `depth` counts the containers around it, so the 200th nested container is
    // still read and the 201st gives up.
    bool value(Json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
        case '{': return depth < deepest && object(out, depth + 1);
        case '[': return depth < deepest && array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text)) return false;
            out = Json(std::move(text));
            return true;
        }
        case 't': return literal("true", out, Json(true));
        case 'f': return literal("false", out, Json(false));
        case 'n': return literal("null", out, Json(nullptr));
        // A byte that starts no JSON value ends up here too and is refused, being neither a minus
        // sign nor a digit.
        default: return number(out);
        }
    }

    // The byte after the word is not checked here: in "truex" the word is taken, and the caller
    // then gives up on the x, where it wants a comma, a closing bracket or the end.
    bool literal(std::string_view word, Json& out, Json value) {
        if (std::size_t(end_ - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) return false;
        at_ += word.size();
        out = std::move(value);
        return true;
    }

    bool object(Json& out, int depth) {
        ++at_;
        out = Json::object();
        // Refers to the storage inside `out`, so members are appended in place, in the order they
        // come. Appending does not look for a repeated key; distinctKeys does that once at the
        // end.
        Json::object_t& members = out.get_ref<Json::object_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            std::string key;
            // A key must follow each comma, so {"a":1,} gives up here.
            if (at_ == end_ || *at_ != '"' || !string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            // The member goes in first, so that its value is built in its final place. The
            // reference stays good meanwhile, as nested values append only to their own
            // containers.
            members.emplace_back(std::move(key), Json());
            if (!value(members.back().second, depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') break;
            if (*at_ != ',') return false;
            ++at_;
        }
        ++at_;
        return distinctKeys(members);
    }

    // A key given twice is for the library, which keeps its first place and its last value.
    static bool distinctKeys(const Json::object_t& members) {
        // Small objects are compared pair by pair, which needs no allocation: 31 keys make at most
        // 465 comparisons. From 32 keys up, a set keeps the work from growing with the square of
        // the count.
        constexpr std::size_t hashedFrom = 32;
        if (members.size() < hashedFrom) {
            for (auto one = members.begin(); one != members.end(); ++one)
                for (auto other = members.begin(); other != one; ++other)
                    if (other->first == one->first) return false;
            return true;
        }
        // The views point into the keys of `members`, which does not change while the set lives.
        std::unordered_set<std::string_view> seen;
        seen.reserve(members.size());
        for (const auto& member : members)
            if (!seen.insert(member.first).second) return false;
        return true;
    }

    // Entered with at_ on the opening bracket and left just behind the closing one, as object does
    // with its braces.
    bool array(Json& out, int depth) {
        ++at_;
        out = Json::array();
        Json::array_t& items = out.get_ref<Json::array_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            // Adds a null that value() then fills in place. A value must follow each comma: in
            // [1,] value() meets the bracket and gives up.
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') break;
            if (*at_ != ',') return false;
            ++at_;
        }
        ++at_;
        return true;
    }

    // Plain characters and the one-letter escapes; a "\u" escape is the library's.
    bool string(std::string& text) {
        // Steps over the opening quote, which the callers have seen. `run` then marks the start of
        // the characters not yet copied into `text`.
        ++at_;
        const Byte* run = at_;
        const auto keepRun = [&] { text.append(reinterpret_cast<const char*>(run), std::size_t(at_ - run)); };
        while (true) {
            at_ = plainUntil(at_, end_);
            if (at_ == end_) return false;
            const Byte c = *at_;
            if (c == '"') {
                keepRun();
                ++at_;
                return true;
            }
            if (c == '\\') {
                keepRun();
                if (++at_ == end_) return false;
                const char escaped = unescaped(*at_);
                // Zero can stand for an unknown escape because no one-letter escape yields a zero
                // byte.
                if (escaped == 0) return false;
                text.push_back(escaped);
                // The next run starts behind the escape, whose own two bytes must not be copied.
                run = ++at_;
            } else if (c >= 0x80) {
                const int length = sequenceLength(at_, end_);
                if (length == 0) return false;
                at_ += length;
            } else {
                // A bare control character, which JSON does not allow inside a string.
                return false;
            }
        }
    }

    static char unescaped(Byte c) {
        switch (c) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return 0;
        }
    }

    // Whole numbers of up to 18 digits, which 64 bits hold either way; the library reads a
    // number without a sign as unsigned.
    bool number(Json& out) {
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        const Byte* digits = at_;
        const auto isDigit = [](Byte c) { return c >= '0' && c <= '9'; };
        if (at_ == end_ || !isDigit(*at_)) return false;
        // A leading zero must stand alone: 0 and -0 are read, 01 gives up.
        if (*at_ == '0') {
            ++at_;
            if (at_ < end_ && isDigit(*at_)) return false;
        } else {
            while (at_ < end_ && isDigit(*at_)) ++at_;
        }
        // This limit is what lets the conversion and the sign change below go unchecked: eighteen
        // nines are still under 9223372036854775807.
        if (at_ - digits > 18) return false;
        // The digits before a fraction or an exponent are not a whole value, so 1.5 and 1e3 give
        // up although their first digit was read.
        if (at_ < end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        std::uint64_t whole = 0;
        std::from_chars(reinterpret_cast<const char*>(digits), reinterpret_cast<const char*>(at_), whole);
        // The sign decides the stored type: -5 is kept as signed and 5 as unsigned, and write()
        // later switches on that type.
        if (negative) out = Json(-Json::number_integer_t(whole));
        else out = Json(Json::number_unsigned_t(whole));
        return true;
    }

    // The next byte to read. After giving up it stays wherever reading stopped, so a reader serves
    // for one attempt.
    const Byte* at_;
    const Byte* const end_;
};

}  // namespace

void writeString(std::string& out, const std::string& text) {
    // Remembers where this string starts, so that a failed attempt can be cut off without touching
    // what `out` held before.
    const std::size_t mark = out.size();
    if (writeWellFormed(out, text)) return;
    // The library's replacement of what is not UTF-8, as json::dump writes it.
    out.resize(mark);
    // dump adds the quotes itself. The replace handler puts U+FFFD for bad bytes, where the
    // default one would throw.
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Calls itself for each member and item, so the call stack grows with the nesting of `value`.
// Object members go out in the order the object holds them.
void write(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            writeString(out, key);
            out.push_back(':');
            write(out, member);
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& item : value.get_ref<const Json::array_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            write(out, item);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::number_integer: writeNumber(out, value.get<Json::number_integer_t>()); return;
    case Json::value_t::number_unsigned: writeNumber(out, value.get<Json::number_unsigned_t>()); return;
    // Floating-point numbers come here, so that their digits are the library's own.
    default: out += value.dump(-1, ' ', false, Json::error_handler_t::replace); return;
    }
}

std::optional<Json> read(QByteArrayView bytes) {
    Json value;
    QuickReader reader(bytes.data(), bytes.data() + bytes.size());
    // On false the half-filled `value` is dropped. The copy made by toByteArray is thus paid only
    // on the slower path.
    if (reader.document(value)) return value;
    return json::parse(bytes.toByteArray());
}

namespace {

// Reads a frame of digests or labels from `at`: each step either moves on or gives up.
class TextsReader {
public:
    TextsReader(const char* at, const char* end)
        : at_(reinterpret_cast<const Byte*>(at)), end_(reinterpret_cast<const Byte*>(end)) {}

    // Moves on only when all of `expected` is there. Otherwise the place is kept, which lets
    // readTexts try a second opening from the same start.
    bool take(std::string_view expected) {
        if (std::size_t(end_ - at_) < expected.size() || std::memcmp(at_, expected.data(), expected.size()) != 0)
            return false;
        at_ += expected.size();
        return true;
    }
    bool takeByte(Byte expected) {
        if (at_ == end_ || *at_ != expected) return false;
        ++at_;
        return true;
    }
    bool atByte(Byte expected) const { return at_ < end_ && *at_ == expected; }
    bool atEnd() const { return at_ == end_; }

    // A quoted plain text: ASCII from the space up, nothing escaped.
    std::optional<std::string_view> plain() {
        bool wide = false;
        return quoted(false, wide);
    }
    // The same, where well-formed UTF-8 may stand too (a name); `wide` says whether it did.
    std::optional<std::string_view> plainOrUtf8(bool& wide) { return quoted(true, wide); }

private:
    // Returns a view into the frame's bytes, without the quotes, so it lasts no longer than they
    // do. An escape or a control character stops the scan on something other than a quote and
    // gives none, which is why the view never needs unescaping.
    std::optional<std::string_view> quoted(bool utf8, bool& wide) {
        if (!takeByte('"')) return std::nullopt;
        const Byte* start = at_;
        const Byte* stop = plainUntil(at_, end_);
        while (utf8 && stop < end_ && *stop >= 0x80) {
            const int length = sequenceLength(stop, end_);
            if (length == 0) return std::nullopt;
            wide = true;
            stop = plainUntil(stop + length, end_);
        }
        if (stop == end_ || *stop != '"') return std::nullopt;
        at_ = stop + 1;
        return std::string_view(reinterpret_cast<const char*>(start), std::size_t(stop - start));
    }


    const Byte* at_;
    const Byte* end_;
};

QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Without wide characters the text is ASCII, where Latin-1 and UTF-8 agree, so the simpler
// conversion gives the same result.
QString fromText(std::string_view text, bool wide) {
    return wide ? QString::fromUtf8(text.data(), qsizetype(text.size())) : latin1(text);
}

// Starts just behind the opening bracket. An empty list is fine, but a comma must be followed by
// another text. Order and repeats are kept as they come.
bool readHashes(TextsReader& in, QStringList& hashes) {
    if (in.takeByte(']')) return true;
    for (;;) {
        auto hash = in.plain();
        if (!hash) return false;
        hashes.append(latin1(*hash));
        if (in.takeByte(']')) return true;
        if (!in.takeByte(',')) return false;
    }
}

bool readLabels(TextsReader& in, QMap<QString, QString>& labels) {
    if (in.takeByte('}')) return true;
    // A view into the frame's bytes, so it holds from one turn to the next without a copy.
    std::string_view last;
    for (bool first = true;; first = false) {
        auto key = in.plain();
        // Keys must rise strictly, which also rules out repeats: "a" then "b" is read, while "b"
        // then "a", or "a" twice, gives up.
        if (!key || (!first && *key <= last) || !in.takeByte(':')) return false;
        bool wide = false;
        auto name = in.plainOrUtf8(wide);
        if (!name) return false;
        // In rising order, so each goes in at the end; ASCII keys sort the same as texts.
        labels.insert(labels.cend(), latin1(*key), fromText(*name, wide));
        last = *key;
        if (in.takeByte('}')) return true;
        if (!in.takeByte(',')) return false;
    }
}

// A text as the frame makers put it in (its toStdString), written as the wire writes it. Digests
// and most names are ASCII, which needs no UTF-8 copy of its own.
void putText(std::string& out, const QString& text) {
    // Counts the leading UTF-16 units below 0x80; only if that covers the whole text can each unit
    // become one byte.
    const char16_t* at = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype ascii = 0;
    while (ascii < size && at[ascii] < 0x80) ++ascii;
    if (ascii < size) {
        writeString(out, text.toStdString());
        return;
    }
    // Kept per thread so that its storage is reused from text to text. The loop below overwrites
    // it in full, and writeString is done with it on return, so nothing carries over.
    thread_local std::string narrow;
    narrow.resize(std::size_t(size));
    for (qsizetype i = 0; i < size; ++i) narrow[std::size_t(i)] = char(at[i]);
    writeString(out, narrow);
}

}  // namespace

std::optional<FrameTexts> readTexts(QByteArrayView bytes) {
    TextsReader in(bytes.data(), bytes.data() + bytes.size());
    FrameTexts texts;
    // The openings are matched byte for byte, so a space after a comma or a different key order
    // gives none.
    if (in.take(R"({"t":"digest","from":)")) texts.digest = true;
    else if (!in.take(R"({"t":"labels","from":)")) return std::nullopt;
    bool wide = false;
    auto from = in.plainOrUtf8(wide);
    if (!from) return std::nullopt;
    // The sender stays UTF-8, so `wide` does not matter for it.
    texts.from = std::string(*from);
    const bool read = texts.digest ? in.take(R"(,"hashes":[)") && readHashes(in, texts.hashes)
                                   : in.take(R"(,"labels":{)") && readLabels(in, texts.labels);
    // The frame's closing brace must be the last byte; even a newline behind it gives none, and
    // the texts read so far are dropped.
    if (!read || !in.takeByte('}') || !in.atEnd()) return std::nullopt;
    return texts;
}

// The output begins with a comma because it continues an object already begun, and that object's
// closing brace is not written here. `digest` chooses which of the two containers is used; the
// other is ignored.
void writeTexts(std::string& out, bool digest, const QStringList& hashes, const QMap<QString, QString>& labels) {
    if (digest) {
        out.append(R"(,"hashes":[)");
        for (qsizetype i = 0; i < hashes.size(); ++i) {
            if (i > 0) out.push_back(',');
            putText(out, hashes[i]);
        }
        out.push_back(']');
        return;
    }
    out.append(R"(,"labels":{)");
    // QMap walks its keys in rising order, the order readLabels asks for.
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        if (it != labels.cbegin()) out.push_back(',');
        putText(out, it.key());
        out.push_back(':');
        putText(out, it.value());
    }
    out.push_back('}');
}

}  // namespace velto::wireText
