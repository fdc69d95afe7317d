/*
 * Holds the writer and reader of wireText against the JSON library on the same inputs. The written
 * bytes must match, and the reader must accept and refuse the same texts and build the same trees.
 * One set of awkward texts feeds both directions, as plain values for writing and as quoted JSON
 * for reading.
 */
#include "session_share/src/models/wire_text.h"

#include "platform/src/json.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velto {
namespace {

// Equal and of the same kinds all the way down: the library counts 5 and 5u as equal, but a
// peer's reader may not.
void expectSame(const Json& ours, const Json& library, const std::string& where) {
    // The kind is compared before the value because equality alone would let a signed 5 pass for
    // an unsigned one. A failed assertion leaves this call only, so the caller goes on with its
    // next text.
    ASSERT_EQ(ours.type(), library.type()) << where;
    ASSERT_EQ(ours, library) << where;
    if (ours.is_object()) {
        ASSERT_EQ(ours.size(), library.size()) << where;
        // Both objects are walked in step, so the order of keys counts too. The size check above
        // keeps this iterator from running past the end.
        auto other = library.begin();
        for (auto it = ours.begin(); it != ours.end(); ++it, ++other) {
            ASSERT_EQ(it.key(), other.key()) << where;
            expectSame(it.value(), other.value(), where + "/" + it.key());
        }
    } else if (ours.is_array()) {
        for (std::size_t i = 0; i < ours.size(); ++i) expectSame(ours[i], library[i], where + "[]");
    }
}

std::string everyControlCharacter() {
    std::string text;
    // Starts at 0, so the text begins with a NUL byte and has to be handled by length, not as a C
    // string.
    for (char c = 0; c < 0x20; ++c) text.push_back(c);
    return text + "\x7f\"\\/";
}

// Texts whose odd bytes fall before, inside and after the blocks of sixteen and of sixty-four
// bytes read at once.
std::vector<std::string> oddTexts() {
    std::vector<std::string> texts = {
        "", "plain", everyControlCharacter(), "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf",
        "\x80", "a\xc3", "\xc0\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xed\x9f\xbf", "\xf0\x8f\xbf\xbf",
        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\xe2\x82", "\xf0\x9f\x98", "abcdefg\xe2\x82\xac" "abcdefgh",
        std::string("nul\0inside", 10), std::string(300 * 1000, 'x'),
    };
    // The 140 positions cover two blocks of sixty-four and a rest of twelve. At 63 the two bytes
    // of "\xc3\xa9" fall on either side of the first block's edge.
    for (std::size_t at = 0; at < 140; ++at) {
        for (const char* odd : {"\"", "\\", "\n", "\x01", "\xc3\xa9", "\xe9"}) {
            std::string text(140, 'k');
            text.insert(at, odd);
            texts.push_back(text);
        }
    }
    return texts;
}

TEST(WireText, WritesWhatTheLibraryWrites) {
    std::vector<Json> values;
    for (const std::string& text : oddTexts()) {
        values.push_back(Json(text));
        // The text is used as key and value, since both have to be escaped.
        values.push_back(Json::object({{text, text}, {"n", 1}}));
    }
    // The lowest signed number is written as a subtraction because its digits without the sign do
    // not fit a long long.
    for (const Json& value : {Json(nullptr), Json(true), Json(false), Json(0), Json(-0.0), Json(0.1), Json(1e300),
                              Json(-9223372036854775807LL - 1), Json(18446744073709551615ULL), Json(-5), Json(2.5f),
                              Json::object(), Json::array(), Json::array({1, "a", nullptr, Json::object({{"b", {true}}})}),
                              Json::binary({1, 2, 3})})
        values.push_back(value);
    for (const Json& value : values) {
        std::string ours;
        wireText::write(ours, value);
        EXPECT_EQ(QByteArray::fromStdString(ours), json::dump(value)) << json::dump(value).toStdString();
    }
}

TEST(WireText, ReadsWhatTheLibraryReads) {
    // The long integers sit on both sides of the 64-bit limits, such as 18446744073709551615 and
    // the number after it, where the kind of the result may change. The nested arrays try several
    // depths, and the text with a NUL inside needs its length given.
    std::vector<std::string> texts = {
        R"({"t":"ping","z":1,"a":{"b":[true,false,null]},"m":"x"})",
        " \t\r\n[ 1 , -2 , 0 , -0 , 123456789012345678 , 1234567890123456789 , 18446744073709551615 ] \n",
        "[18446744073709551616, -9223372036854775808, -9223372036854775809, 1.5, -0.0, 1e5, 1E-2, 2e+3]",
        R"(["\"\\\/\b\f\n\r\t", "a\"b\\c\/d\be\ff\ng\rh\ti"])", R"(["\u00e9\u20AC", "\ud83d\ude00", "\u0000"])",
        R"(["\ud83d"])", R"(["\uZZZZ"])", R"(["\x"])",
        R"({"a":1,"a":2,"b":3})", R"({"":{"":[]},"k":{}})", "\xef\xbb\xbf{}", "{}", "[]", "\"\"", "0", "-", "01",
        "-01", "1.", ".5", "+1", "tru", "nul", "true false", "[1,]", "[,1]", "{,}", R"({"a" 1})", R"({"a":})",
        R"({"a":1,})", "[1 2]", "{\"a\":1}x", "", "   ", "{", "[", "\"abc", "\"a\nb\"", "\"\x01\"",
        "\"\\", "nan", "Infinity", "[-]", std::string("[1,\0 2]", 7), std::string(5000, '[') + std::string(5000, ']'),
        std::string(150, '[') + std::string(150, ']'), std::string(250, '[') + "1" + std::string(250, ']'),
    };
    for (const std::string& text : oddTexts()) {
        // Written by the library, so it is valid JSON: bad bytes are replaced, where the default
        // handler would throw. The next line puts the raw bytes between quotes, which may be no
        // JSON at all.
        texts.push_back(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
        texts.push_back("\"" + text + "\"");
    }
    // An object of forty keys, closed once with a repeat of k7 and once with a new key. The repeat
    // must end in the same place and with the same value as in the library.
    std::string many = "{";
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    texts.push_back(many + "\"k7\":\"again\"}");
    texts.push_back(many + "\"last\":0}");
    for (const std::string& text : texts) {
        const QByteArray bytes = QByteArray::fromStdString(text);
        const std::optional<Json> ours = wireText::read(bytes);
        const std::optional<Json> library = json::parse(bytes);
        const std::string where = text.substr(0, 80);
        // Stops on a disagreement, so the library's value is there whenever ours is dereferenced
        // below.
        ASSERT_EQ(ours.has_value(), library.has_value()) << where;
        if (ours) expectSame(*ours, *library, where);
    }
}

}  // namespace
}  // namespace velto
