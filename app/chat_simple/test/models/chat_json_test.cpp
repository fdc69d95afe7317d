#include "chat_simple/src/models/chat_json.h"

#include "api_client/src/server_time.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace velto;

namespace {

// A value's kinds at every depth beside its text: 5 read as unsigned and 5 read as signed
// compare equal as values, but are not the same result.
std::string shapeOf(const Json& value) {
    std::string shape = std::to_string(int(value.type()));
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) shape += "{" + key + ":" + shapeOf(item) + "}";
    } else if (value.is_array()) {
        for (const Json& item : value) shape += "[" + shapeOf(item) + "]";
    }
    return shape;
}

void expectSameParse(const QByteArray& text) {
    const std::optional<Json> fast = chatjson::parseText(text);
    const std::optional<Json> full = json::parse(text);
    ASSERT_EQ(fast.has_value(), full.has_value()) << text.toStdString();
    if (!fast) return;
    EXPECT_EQ(json::dump(*fast), json::dump(*full)) << text.toStdString();
    EXPECT_EQ(shapeOf(*fast), shapeOf(*full)) << text.toStdString();
}

const char* const storedLine =
    R"({"id":"s12","text":"Hi \"there\" \\ / \u00e9\u4e2d ☃ 👍","at":"2024-05-01T10:00:00.123456Z","fromMe":true,)"
    R"("serverId":-4,"location":{"latitude":52.5,"longitude":4.0,"accuracy":12,"speed":1.5e-3},)"
    R"("reactions":[{"userId":2,"emoji":"👍"},{"userId":3,"times":18446744073709551615}],"threads":[],)"
    R"("system":{},"notice":false,"held":null,"x":[1,-0,0,[[]],{"a":{"b":[true]}}]})";

}  // namespace

TEST(ChatJson, ReadsEveryTextAsTheFullParserDoes) {
    const char* const texts[] = {
        storedLine,
        " \t\r\n{ \"a\" : 1 , \"b\" : [ 1 , 2 ] } \n",
        R"({"a":1,"b":2,"a":3})",  // a repeated key keeps its place and takes the last value
        R"("\ud83d\ude00")", R"("\ud83d")", R"("\ude00x")", R"("\u0000\u001f\u007F\u0800\uFFFF")",
        "123456789012345678", "1234567890123456789", "12345678901234567890", "-9223372036854775808",
        "18446744073709551616", "-0", "0.0", "-1.5E+3", "1e400", "1.", ".5", "01", "-", "+1", "1e", "0x10",
        "true", "false", "null", "tru", "nul", "[1,]", "{\"a\":}", "{\"a\" 1}", "{,}", "[", "]", "{}", "[]", "",
        "\"a", "\"\\x\"", "\"\\u12\"", "\"tab\there\"", "\"\xc3\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\xf0\x9f\x98\x80\"", "\xef\xbb\xbf{}", "{} {}", "[1] x",
    };
    for (const char* text : texts) expectSameParse(QByteArray(text));
    // Nesting deeper than the quick reader goes is still read, by the full parser.
    expectSameParse(QByteArray(300, '[') + QByteArray(300, ']'));
}

TEST(ChatJson, DamagedStoredTextsReadAsTheFullParserReadsThem) {
    // Single bytes of a stored line changed, cut or doubled: valid or not, the result is the same.
    const QByteArray line(storedLine);
    const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '-', '.', 'e', ' ', '\x01', '\x80', '\xff'};
    std::mt19937 random(129);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = line;
        const auto at = qsizetype(random() % quint32(text.size()));
        switch (random() % 3) {
        case 0: text[at] = replacements[random() % sizeof replacements]; break;
        case 1: text.truncate(at); break;
        default: text.insert(at, text[at]); break;
        }
        expectSameParse(text);
    }
}

TEST(ChatJson, AStringPastTheLongestKeptIsReadCutAndTheRestOfTheTextAsBefore) {
    // Each long text is followed by a member, so a wrong end of the string shows in what follows.
    struct Case {
        std::string stored;  // the long string's JSON text, quotes and escapes included
        std::string kept;
    };
    const std::string many(40, 'a');
    const Case cases[] = {
        {"\"" + many + "\"", many.substr(0, 10)},
        {"\"" + std::string(9, 'a') + "\xc3\xa9" + many + "\"", std::string(9, 'a') + "\xc3\xa9"},  // not inside é
        {"\"" + std::string(9, 'a') + "\\n" + many + "\"", std::string(9, 'a') + "\n"},
        // Passed over unread: escaped quotes and backslashes, a control byte, a broken sequence.
        {"\"" + many + "\\\"\\\\\\\"" + "\x01\xc3" + many + "\\\\\"", many.substr(0, 10)},
        {"\"short\"", "short"},
    };
    for (const Case& c : cases) {
        const QByteArray text = QByteArray::fromStdString(R"({"long":)" + c.stored + R"(,"after":[1,"x"]})");
        const std::optional<Json> read = chatjson::parseText(text, 10);
        ASSERT_TRUE(read) << c.stored;
        EXPECT_EQ(read->at("long").get<std::string>(), c.kept) << c.stored;
        EXPECT_EQ(read->at("after"), Json::parse(R"([1,"x"])")) << c.stored;
    }
    // A text that breaks off inside the long string is no value.
    EXPECT_FALSE(chatjson::parseText(QByteArray::fromStdString(R"({"long":")" + many), 10));
}

TEST(ChatJson, WritesTheFullWritersBytes) {
    Json values = Json::array();
    values.push_back(*json::parse(QByteArray(storedLine)));
    values.push_back(Json::object());
    values.push_back(Json::array());
    values.push_back(Json{{"float", 0.1}, {"whole float", 4.0}, {"big", 1e300}, {"nan", std::nan("")}});
    values.push_back(Json{{"min", INT64_MIN}, {"max", UINT64_MAX}, {"zero", 0}, {"minus", -12}});
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls.push_back(char(c));
    values.push_back(controls + "\"\\/\x7f é 中 👍");
    // Not valid UTF-8: the full writer puts replacement characters in.
    values.push_back(std::string("cut \xe2\x82 and lone \x80, overlong \xc0\xaf, surrogate \xed\xa0\x80 end"));
    values.push_back(Json{{std::string("key \xff"), std::string("\xf4\x90\x80\x80")}});
    for (const Json& value : values) EXPECT_EQ(chatjson::dumpText(value), json::dump(value)) << json::dump(value).toStdString();
    EXPECT_EQ(chatjson::dumpText(values), json::dump(values));
}

TEST(ChatJson, DatesAreWrittenAsQtGivesThemOverTheWholeRange) {
    const qint64 day = 86400000;
    const qint64 instants[] = {0, -1, 1, day - 1, day, -day, -day - 1, 951782400000 /* 2000-02-29 */,
                               951868800000, 4107542399999 /* 2100-02-28 23:59:59.999 */, 4107542400000,
                               -62135596800000 /* 0001-01-01 */, -62135596800001, 253402300799999 /* 9999-12-31 */,
                               253402300800000, 1704067200123};
    for (const qint64 millis : instants) {
        for (const int micros : {0, 7}) {
            const Timestamp time = Timestamp::fromMillis(millis).plusMicros(micros);
            QString expected = time.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            if (micros != 0) expected += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(chatjson::isoUtc(time), expected + QLatin1Char('Z')) << millis;
            Json out = Json::object();
            chatjson::putDate(out, "at", time);
            EXPECT_EQ(json::toText(out["at"]), expected + QLatin1Char('Z')) << millis;
        }
    }
    // Four centuries of days, one instant each.
    for (qint64 at = -2208988800000; at < 10413792000000; at += day * 37 + 12345) {
        const Timestamp time = Timestamp::fromMillis(at);
        EXPECT_EQ(chatjson::isoUtc(time), time.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
    }
}

// Dates are read from the bytes of the form the store writes; every text, in that form or not,
// gives the time the general reader gives.
TEST(ChatJson, DatesReadAsTheGeneralReaderReadsThem) {
    const char* const texts[] = {"2024-05-01T10:00:00.000Z", "2024-05-01T10:00:00.123456Z", "2000-02-29T23:59:59.999Z",
                                 "0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999999Z",
                                 "2023-02-29T10:00:00.000Z", "2024-13-01T10:00:00.000Z", "2024-05-01T24:00:00.000Z",
                                 "2024-05-01T10:60:00.000Z", "0000-01-01T00:00:00.000Z", "2024-05-01T10:00:00.00aZ",
                                 "2024-05-01T10:00:00.000z", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.1Z",
                                 "2024-05-01T12:00:00.000+02:00", "2024-05-01T10:00:00.000", "2024-05-01", "soon", ""};
    for (const char* text : texts) {
        EXPECT_EQ(chatjson::parseDate(text), parseIsoTime(QString::fromUtf8(text))) << text;
    }
}

TEST(ChatJson, TextsBecomeTheSameStringsAsJsonMakesThem) {
    const QString texts[] = {QString(), QStringLiteral("plain ASCII ~\x7f"), QString(QChar(0)) + QStringLiteral("after a NUL"),
                             QStringLiteral("é 中 👍"), QString(QChar(0xD800)) + QStringLiteral(" lone surrogate")};
    for (const QString& text : texts) {
        EXPECT_EQ(chatjson::textValue(text), json::fromText(text)) << text.toStdString();
        EXPECT_EQ(chatjson::textValue(text).get_ref<const std::string&>().size(), json::fromText(text).get_ref<const std::string&>().size());
    }
}
