/*
 * Reads and writes JSON text and dates by a quick path and hands what that path does not take to a
 * full one. parseText runs Reader once over the bytes and falls back to json::parse; dumpText
 * drives Writer, which calls json::dump for the few forms it does not write itself. Dates go to Qt
 * for writing only outside the years 1 to 9999. Where a quick path gives an answer, it must agree
 * with the full one, except that Reader can cut long strings.
 */
#include "chat_simple/src/models/chat_json.h"

#include "api_client/src/server_time.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velto::chatjson {

namespace {

// The length of the well-formed UTF-8 sequence that starts at `p` with a byte of 0x80 or more, or
// 0 for an ill-formed one (overlong forms, surrogates and code points past U+10FFFF included).
int utf8Length(const unsigned char* p, const unsigned char* end) {
    // The bound is tested before the byte is read, so a sequence broken off by the end of the text
    // counts as ill-formed.
    const auto follows = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return end - p > i && p[i] >= low && p[i] <= high;
    };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
    // After E0 a second byte below A0 would spell a code point that fits in two bytes; F0 needs at
    // least 90 for the same reason.
    if (c == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return follows(1) && follows(2) ? 3 : 0;
    // ED followed by A0 or more would be a surrogate, from U+D800 on, so the second byte stops at
    // 9F. F4 stops at 8F, which ends at U+10FFFF.
    if (c == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    if (c == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
    if (c == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Whether none of eight bytes ends or escapes a string's plain run: no control byte, quote,
// backslash or byte of 0x80 or more. Most of a long text passes eight bytes at a time.
bool plainEight(const unsigned char* p) {
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    quint64 word = 0;
    // Copying the bytes allows any alignment, and their order in the word does not matter, as
    // every byte gets the same test.
    std::memcpy(&word, p, sizeof word);
    // Sets the high bit of a zero byte. A borrow can also mark the byte above it, but only when a
    // real zero caused it, so the test against 0 stays right.
    const auto zeroIn = [](quint64 w) { return (w - ones) & ~w & highs; };
    // The same trick for bytes below 0x20: the subtraction borrows just for those, and a space,
    // exactly 0x20, leaves no mark.
    const quint64 below20 = (word - ones * 0x20) & ~word & highs;
    // The exclusive or turns each quote or backslash into a zero byte for zeroIn to find.
    return ((word & highs) | below20 | zeroIn(word ^ (ones * '"')) | zeroIn(word ^ (ones * '\\'))) == 0;
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one JSON text into a value, building each object once at its final size. It says no
// (and the caller turns to the full parser) for anything it is not sure of, invalid or not.
class Reader {
public:
    Reader(const char* begin, const char* end, size_t longestString)
        : p_(reinterpret_cast<const unsigned char*>(begin)), end_(reinterpret_cast<const unsigned char*>(end)),
          longest_(longestString), members_(size_t(deepest) + 1) {}

    bool document(Json& out) {
        blanks();
        if (!value(out, 0)) return false;
        blanks();
        // Anything left after the value, as in "1 2", refuses the text.
        return p_ == end_;
    }

private:
    // Bounds the recursion: a 65th nested object or array is refused here and left to the full
    // parser.
    static constexpr int deepest = 64;

    void blanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool value(Json& out, int depth) {
        if (p_ >= end_) return false;
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"':
            // The value becomes a string first, so the text is read straight into it without
            // another copy.
            out = Json(Json::value_t::string);
            return string(out.get_ref<std::string&>());
        case 't':
            return word("true", out, Json(true));
        case 'f':
            return word("false", out, Json(false));
        case 'n':
            return word("null", out, Json(nullptr));
        default:
            // Every other first byte goes to number, which refuses all but a digit or a minus
            // sign.
            return number(out);
        }
    }

    bool word(std::string_view spelled, Json& out, Json made) {
        // What follows the word is left to the caller: "truex" matches here and then fails where a
        // comma, a bracket or the end must come.
        if (size_t(end_ - p_) < spelled.size() || std::memcmp(p_, spelled.data(), spelled.size()) != 0) return false;
        p_ += spelled.size();
        out = std::move(made);
        return true;
    }

    // Starts on the opening quote and ends just after the closing one. Bytes from run to p_ are
    // read but not yet copied, so they must be flushed before anything else is added to out. After
    // false, out may be half filled.
    bool string(std::string& out) {
        ++p_;
        const unsigned char* run = p_;
        const auto flush = [&] { out.append(reinterpret_cast<const char*>(run), size_t(p_ - run)); };
        while (p_ < end_) {
            // Here p_ is at the start of a character, outside any escape.
            const size_t taken = out.size() + size_t(p_ - run);
            // The limit counts decoded bytes and is tested between characters, so a cut never
            // splits one. The kept text can pass the limit by up to three bytes, when a four-byte
            // character starts one byte before it.
            if (taken >= longest_) {
                flush();
                return passString();
            }
            // Eight bytes are taken together only if they also fit under the limit, so a plain
            // text is cut exactly there. The subtraction cannot wrap, since taken is below
            // longest_ here.
            if (end_ - p_ >= 8 && longest_ - taken >= 8 && plainEight(p_)) {
                p_ += 8;
                continue;
            }
            const unsigned char c = *p_;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++p_;
            } else if (c == '"') {
                flush();
                ++p_;
                return true;
            } else if (c >= 0x80) {
                const int length = utf8Length(p_, end_);
                if (length == 0) return false;
                p_ += length;
            } else if (c < 0x20 || end_ - p_ < 2) {
                // Raw control bytes are not allowed in a string, and a backslash needs a byte
                // after it for escape to read.
                return false;
            } else {
                // The plain run goes out before the decoded character, and a new run starts after
                // the escape.
                flush();
                if (!escape(out)) return false;
                run = p_;
            }
        }
        return false;
    }

    // Past the rest of a string that is kept cut, to just after its closing quote: the quote is
    // found by memchr, and one after an odd run of backslashes is escaped.
    bool passString() {
        const unsigned char* from = p_;
        while (from < end_) {
            const void* found = std::memchr(from, '"', size_t(end_ - from));
            if (!found) return false;
            const auto* quote = static_cast<const unsigned char*>(found);
            // The backslashes are counted back to p_ and no further, because p_ stands outside any
            // escape and what lies before it is done. Two backslashes before a quote spell one
            // backslash and leave the quote as the end.
            const unsigned char* run = quote;
            while (run > p_ && run[-1] == '\\') --run;
            if ((quote - run) % 2 == 0) {
                p_ = quote + 1;
                return true;
            }
            from = quote + 1;
        }
        return false;
    }

    // One escape after a backslash; an escaped surrogate is left to the full parser.
    bool escape(std::string& out) {
        const unsigned char e = p_[1];
        char plain = 0;
        switch (e) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            // The whole escape takes six bytes: the backslash, the u and four hex digits.
            if (end_ - p_ < 6) return false;
            unsigned code = 0;
            for (int i = 2; i < 6; ++i) {
                const int digit = hexValue(p_[i]);
                if (digit < 0) return false;
                code = code * 16 + unsigned(digit);
            }
            if (code >= 0xD800 && code <= 0xDFFF) return false;
            if (code < 0x80) {
                out.push_back(char(code));
            } else if (code < 0x800) {
                out.push_back(char(0xC0 | (code >> 6)));
                out.push_back(char(0x80 | (code & 0x3F)));
            } else {
                out.push_back(char(0xE0 | (code >> 12)));
                out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(char(0x80 | (code & 0x3F)));
            }
            p_ += 6;
            return true;
        }
        default:
            return false;
        }
        out.push_back(plain);
        p_ += 2;
        return true;
    }

    // Integers are read here, as the full parser gives them (unsigned unless negative); a number
    // with a fraction or an exponent is checked here and converted by the full parser.
    bool number(Json& out) {
        const unsigned char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ >= end_ || !isDigit(*p_)) return false;
        const unsigned char* digits = p_;
        // A leading zero stands alone, so "012" stops after the 0 and the caller refuses the 1
        // that follows.
        if (*p_ == '0') ++p_;
        else
            while (p_ < end_ && isDigit(*p_)) ++p_;
        if (p_ >= end_ || (*p_ != '.' && *p_ != 'e' && *p_ != 'E')) {
            // Eighteen digits stay below 10^18 and cannot overflow the sum; longer numbers go to
            // the full parser.
            if (p_ - digits > 18) return false;
            qint64 whole = 0;
            for (const unsigned char* d = digits; d < p_; ++d) whole = whole * 10 + (*d - '0');
            // "12" becomes an unsigned 12 and "-12" a signed one, which keeps the types alike on
            // both paths.
            out = negative ? Json(Json::number_integer_t(-whole)) : Json(Json::number_unsigned_t(whole));
            return true;
        }
        if (*p_ == '.') {
            ++p_;
            // A digit must follow the point, and likewise the exponent sign below, so "1." and
            // "1e" are refused.
            if (p_ >= end_ || !isDigit(*p_)) return false;
            while (p_ < end_ && isDigit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !isDigit(*p_)) return false;
            while (p_ < end_ && isDigit(*p_)) ++p_;
        }
        // The number's own bytes are parsed with exceptions off; a failure comes back as a
        // discarded value.
        Json parsed = Json::parse(start, p_, nullptr, false);
        if (parsed.is_discarded()) return false;
        out = std::move(parsed);
        return true;
    }

    bool object(Json& out, int depth) {
        if (depth > deepest) return false;
        ++p_;
        out = Json(Json::value_t::object);
        blanks();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        // Members are gathered first, so the object is sized once; a repeated key keeps its
        // first place and takes the last value, as with the full parser.
        std::vector<std::pair<std::string, Json>>& members = members_[size_t(depth)];
        members.clear();
        while (true) {
            if (p_ >= end_ || *p_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            blanks();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            blanks();
            Json item;
            // A nested object gathers into the list of the next depth, so this reference and its
            // items stay untouched.
            if (!value(item, depth)) return false;
            members.emplace_back(std::move(key), std::move(item));
            blanks();
            if (p_ < end_ && *p_ == ',') {
                // After a comma the loop demands another key, so a trailing comma is refused.
                ++p_;
                blanks();
                continue;
            }
            if (p_ < end_ && *p_ == '}') break;
            return false;
        }
        ++p_;
        auto& map = out.get_ref<Json::object_t&>();
        map.reserve(members.size());
        for (auto& [key, item] : members) {
            // For {"a":1,"b":2,"a":3} the third emplace adds nothing and "a" becomes 3. This
            // relies on emplace leaving the item unmoved when the key is already there.
            const auto [at, added] = map.emplace(key, std::move(item));
            if (!added) at->second = std::move(item);
        }
        // Clearing keeps the list's room for the next object at this depth.
        members.clear();
        return true;
    }

    bool array(Json& out, int depth) {
        if (depth > deepest) return false;
        ++p_;
        out = Json(Json::value_t::array);
        auto& list = out.get_ref<Json::array_t&>();
        blanks();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        while (true) {
            // The element is made first and read in place. For "[1,]" the second read meets the
            // bracket and the whole text is refused.
            list.emplace_back();
            if (!value(list.back(), depth)) return false;
            blanks();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                blanks();
                continue;
            }
            if (p_ < end_ && *p_ == ']') break;
            return false;
        }
        ++p_;
        return true;
    }

    const unsigned char* p_;
    const unsigned char* end_;
    // Applies to keys and values alike, as both are read by string().
    const size_t longest_;
    // One list of gathered members for each depth, indexed from 1 to 64. The outer vector gets its
    // full size at the start and must not grow, because object() holds a reference into it while
    // nested values are read.
    std::vector<std::vector<std::pair<std::string, Json>>> members_;
};

// Writes a value's compact text into one growing buffer. Numbers with a fraction and texts that
// are not valid UTF-8 are written by the full writer, whose forms they must keep.
class Writer {
public:
    QByteArray finish() {
        // The buffer is usually larger than what was written; the spare end is cut off before it
        // is handed out. The writer is spent afterwards.
        bytes_.resize(used_);
        return std::move(bytes_);
    }

    void value(const Json& v) {
        switch (v.type()) {
        case Json::value_t::object: {
            const auto& map = v.get_ref<const Json::object_t&>();
            put('{');
            bool first = true;
            for (const auto& [key, item] : map) {
                if (!first) put(',');
                first = false;
                string(key);
                put(':');
                value(item);
            }
            put('}');
            return;
        }
        case Json::value_t::array: {
            const auto& list = v.get_ref<const Json::array_t&>();
            put('[');
            for (size_t i = 0; i < list.size(); ++i) {
                if (i > 0) put(',');
                value(list[i]);
            }
            put(']');
            return;
        }
        case Json::value_t::string:
            string(v.get_ref<const std::string&>());
            return;
        case Json::value_t::boolean:
            v.get<bool>() ? put("true", 4) : put("false", 5);
            return;
        case Json::value_t::null:
            put("null", 4);
            return;
        case Json::value_t::number_integer:
            whole(v.get<Json::number_integer_t>());
            return;
        case Json::value_t::number_unsigned:
            // Unsigned numbers keep their own type, so values above the signed range are not
            // written as negative ones.
            whole(v.get<Json::number_unsigned_t>());
            return;
        default: {
            const QByteArray text = json::dump(v);
            put(text.constData(), text.size());
            return;
        }
        }
    }

private:
    template <typename Whole>
    void whole(Whole number) {
        // The longest 64-bit number takes 20 characters, sign included, so the conversion cannot
        // run out of room.
        char digits[24];
        const auto made = std::to_chars(digits, digits + sizeof digits, number);
        put(digits, made.ptr - digits);
    }

    void string(const std::string& text) {
        // Remembers where this string began, so that a half-written one can be taken back.
        const qsizetype mark = used_;
        put('"');
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* end = p + text.size();
        const unsigned char* run = p;
        const auto flush = [&] { put(reinterpret_cast<const char*>(run), p - run); };
        while (p < end) {
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                const int length = utf8Length(p, end);
                if (length == 0) {
                    // Drops the opening quote and all that was copied since, then lets the full
                    // writer write the whole text with its own quotes.
                    used_ = mark;
                    const QByteArray replaced = json::dump(Json(text));
                    put(replaced.constData(), replaced.size());
                    return;
                }
                // Well-formed characters beyond ASCII stay in the run and are copied as they are,
                // not escaped.
                p += length;
                continue;
            }
            flush();
            switch (c) {
            case '"': put("\\\"", 2); break;
            case '\\': put("\\\\", 2); break;
            case '\b': put("\\b", 2); break;
            case '\f': put("\\f", 2); break;
            case '\n': put("\\n", 2); break;
            case '\r': put("\\r", 2); break;
            case '\t': put("\\t", 2); break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                put(escaped, 6);
            }
            }
            ++p;
            run = p;
        }
        flush();
        put('"');
    }

    void room(qsizetype more) {
        if (used_ + more <= bytes_.size()) return;
        // The buffer at least doubles, starting from 256 bytes, so many small writes cause few
        // copies. Its size is the room available; used_ says how much of it is text.
        bytes_.resize(std::max<qsizetype>(used_ + more, std::max<qsizetype>(256, bytes_.size() * 2)));
    }
    void put(char c) {
        room(1);
        bytes_.data()[used_++] = c;
    }
    void put(const char* data, qsizetype size) {
        room(size);
        std::memcpy(bytes_.data() + used_, data, size_t(size));
        used_ += size;
    }

    QByteArray bytes_;
    qsizetype used_ = 0;
};

void putDigits(char*& out, qint64 value, int count) {
    // Fills from the right, so 7 with a count of 2 gives "07". Digits that do not fit the count
    // are dropped, so the caller must pass a value in range. The caller's pointer moves on past
    // the field.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += count;
}

// Writes the date's text into `text` (27 bytes of room) and gives its length; 0 for a year
// outside 1 to 9999, which Qt writes.
int writeIsoUtc(Timestamp time, char* text) {
    // The civil date of the day, counted in the proleptic Gregorian calendar from 0000-03-01,
    // so that a leap day ends its year; for years 1 to 9999 this is the date QDate gives.
    const qint64 millis = time.millis();
    // Rounds down for times before 1970 too: -1 ms belongs to day -1, where plain division would
    // give day 0.
    const qint64 day = millis >= 0 ? millis / 86400000 : -((-millis + 86399999) / 86400000);
    const qint64 fromMarch = day + 719468;
    // An era is 400 years, or 146097 days; this division also rounds down, so dayOfEra is never
    // negative.
    const qint64 era = (fromMarch >= 0 ? fromMarch : fromMarch - 146096) / 146097;
    const qint64 dayOfEra = fromMarch - era * 146097;
    // Day 0 is 1 January 1970: it gives fromMarch 719468, era 4 and dayOfEra 135080. The year of
    // the era is then (135080 - 92 + 3 - 0) / 365 = 369 and the day of the year 306.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 153 days together, which turns the day into a month without a
    // table. Day 306 gives month 10 from March and day 1, which is January.
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int dayOfMonth = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 369 + 1600 + 1 = 1970.
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // The year field has four digits, so other years are turned away before a byte is written.
    if (year < 1 || year > 9999) return 0;
    // Not negative, because the day was rounded down.
    const qint64 millisOfDay = millis - day * 86400000;
    const bool micros = time.microsOfMilli() != 0;
    char* out = text;
    putDigits(out, year, 4);
    *out++ = '-';
    putDigits(out, month, 2);
    *out++ = '-';
    putDigits(out, dayOfMonth, 2);
    *out++ = 'T';
    putDigits(out, millisOfDay / 3600000, 2);
    *out++ = ':';
    putDigits(out, millisOfDay / 60000 % 60, 2);
    *out++ = ':';
    putDigits(out, millisOfDay / 1000 % 60, 2);
    *out++ = '.';
    putDigits(out, millisOfDay % 1000, 3);
    if (micros) putDigits(out, time.microsOfMilli(), 3);
    *out = 'Z';
    // No closing zero is written, so callers must use this length.
    return micros ? 27 : 24;
}

}  // namespace

std::optional<Timestamp> parseDate(std::string_view text) {
    if (auto written = parseWrittenIsoTime(text)) return written;
    return parseIsoTime(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::optional<Json> parseText(QByteArrayView text) { return parseText(text, std::numeric_limits<size_t>::max()); }

std::optional<Json> parseText(QByteArrayView text, size_t longestString) {
    // The limit works in the first pass only; a text that falls through to the full parser is
    // parsed without it.
    if (std::optional<Json> value = parseTextInOnePass(text, longestString)) return value;
    // The array borrows the caller's bytes without a copy, so they must stay alive during the
    // call.
    return json::parse(QByteArray::fromRawData(text.data(), text.size()));
}

std::optional<Json> parseTextInOnePass(QByteArrayView text, size_t longestString) {
    Json value;
    if (Reader(text.data(), text.data() + text.size(), longestString).document(value)) return value;
    // None means that the quick reader declined, which does not prove the text invalid. A partly
    // built value is dropped.
    return std::nullopt;
}

QByteArray dumpText(const Json& value) {
    Writer writer;
    writer.value(value);
    return writer.finish();
}

QString isoUtc(Timestamp time) {
    char written[27];
    if (const int length = writeIsoUtc(time, written)) return QString::fromLatin1(written, length);
    const QDateTime utc = time.toUtc();
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Qt's format ends at milliseconds, so the three further digits are added by hand, padded with
    // zeros.
    if (time.microsOfMilli() != 0) text += QStringLiteral("%1").arg(time.microsOfMilli(), 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

void putDate(Json& out, const char* key, const std::optional<Timestamp>& value) {
    // Without a date the object stays as it was; no null is written.
    if (!value) return;
    char written[27];
    const int length = writeIsoUtc(*value, written);
    out[key] = length ? Json(std::string(written, size_t(length))) : json::fromText(isoUtc(*value));
}

Json textValue(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    // One byte for each UTF-16 unit is enough for ASCII alone. The first unit of 0x80 or more
    // drops this buffer and has the whole text converted by fromText.
    std::string bytes(size_t(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] >= 0x80) return json::fromText(text);
        bytes[size_t(i)] = char(units[i]);
    }
    return Json(std::move(bytes));
}

std::optional<Timestamp> lineDate(const Json& object, std::string_view key) { return lineDate(json::member(object, key)); }

std::optional<Timestamp> lineDate(const Json* value) {
    // Only a text counts as a date here, while serverDate passes a value of any type on to
    // serverTime.
    if (!value || !value->is_string()) return std::nullopt;
    return parseDate(value->get_ref<const std::string&>());
}

std::optional<Timestamp> serverDate(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value) return std::nullopt;
    return serverTime(*value);
}

std::optional<qint64> truncated(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value ? truncated(*value) : std::nullopt;
}

std::optional<qint64> truncated(const Json& value) {
    if (json::isInteger(value)) return value.get<qint64>();
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // A double outside the 64-bit range must not be cast, as the result is undefined. The bound
    // lies a little below 2^63, about 9.223e18.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    // Cuts towards zero: 12.9 gives 12 and -12.9 gives -12.
    return qint64(std::trunc(number));
}

}  // namespace velto::chatjson
