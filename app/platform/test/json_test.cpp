#include "platform/src/json.h"
#include "tests/support/least_time.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace velto;

TEST(Json, IntegerOnlyWhenTheValueIsOne) {
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {R"({"id":4})", 4},       {R"({"id":4.0})", std::nullopt}, {R"({"id":1e3})", std::nullopt},
        {R"({"id":"4"})", std::nullopt}, {R"({"id":-7})", -7},     {R"({})", std::nullopt},
        {R"([4])", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = json::parse(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(json::integer(*value, "id"), c.expected) << c.text;
    }
}

TEST(Json, LenientReadsGiveDefaults) {
    auto value = *json::parse(R"({"name":7,"ok":"yes","tags":["a",1,"b"],"size":2.5})");
    EXPECT_EQ(json::text(value, "name", "none"), "none");
    EXPECT_FALSE(json::flag(value, "ok"));
    EXPECT_EQ(json::texts(value, "tags"), QStringList({"a", "b"}));
    EXPECT_DOUBLE_EQ(json::numberOr(value, "size"), 2.5);
    EXPECT_EQ(json::integerOr(value, "missing", 9), 9);
    EXPECT_FALSE(json::parse("{broken"));
}

// What parse builds is what the library's own parser builds, keys given twice too, in small
// objects and in ones of many keys.
TEST(Json, ParseBuildsWhatTheLibraryBuildsKeysTwiceToo) {
    std::string many = "{";
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i % 35) + "\":[" + std::to_string(i) + ",{\"a\":1,\"a\":null}],";
    many += "\"end\":\"x\"}";
    const std::string texts[] = {
        R"({"b":1,"a":[true,false,null,1.5,-2,18446744073709551615,"t"],"b":{"c":{}}})",
        R"([[],{},"",0,{"x":{"y":[{"z":1}]}}])",
        R"("alone")",
        many,
    };
    for (const std::string& text : texts) {
        const std::optional<Json> value = json::parse(QByteArray::fromStdString(text));
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->dump(), Json::parse(text).dump()) << text;
    }
    for (const char* broken : {"", "{\"a\":}", "[1,2", "{\"a\":1} x", "{\"a\" 1}"}) EXPECT_FALSE(json::parse(broken)) << broken;
}

// A frame of ten thousand keys reads in about the time of ten thousand texts in a list.
TEST(Json, AnObjectOfManyKeysParsesInAboutTheTimeOfAListOfThem) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of an object against a list is measured in optimised builds";
#endif
    QByteArray object = "{";
    QByteArray list = "[";
    for (int i = 0; i < 10000; ++i) {
        const QByteArray key = "\"d" + QByteArray::number(i).rightJustified(5, '0') + "aaaaaaaaaaaaaaaaaaa==\"";
        object += key + ":\"Person\",";
        list += key + ",\"Person\",";
    }
    object += "\"end\":1}";
    list += "1]";
    const auto parsing = [](const QByteArray& text) { return leastNanos(3, [&] { EXPECT_TRUE(json::parse(text)); }); };
    const qint64 objectNanos = parsing(object);
    const qint64 listNanos = parsing(list);
    EXPECT_LT(objectNanos, 4 * listNanos) << "object " << objectNanos / 1000 << " us, list " << listNanos / 1000 << " us";
}

TEST(Json, WritesKeysInInsertionOrderAndShortNumbers) {
    Json value = Json::object();
    value["zeta"] = 1;
    value["alpha"] = 4.0;
    value["mid"] = 52.5;
    value["text"] = json::fromText(QString::fromUtf8("é\"\n"));
    EXPECT_EQ(json::dump(value), QByteArray(R"({"zeta":1,"alpha":4.0,"mid":52.5,"text":"é\"\n"})"));
}

TEST(Json, SignedFormSortsKeysAtEveryDepthByCodeUnits) {
    // By code units "😀" (D83D DE00) sorts before "～" (FF5E); by code points it would not.
    auto value = *json::parse(R"({"b":{"y":1,"x":[{"d":1,"c":2}]},"a":true,"😀":1,"～":2})");
    EXPECT_EQ(json::signedForm(value),
              QByteArray(R"({"a":true,"b":{"x":[{"c":2,"d":1}],"y":1},"😀":1,"～":2})"));
}

TEST(Json, AtomicWriteReplacesTheOldFileAndKeepsItOnFailure) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("store.json");
    ASSERT_TRUE(json::writeJsonFile(path, Json{{"v", 1}}));
    ASSERT_TRUE(json::writeJsonFile(path, Json{{"v", 2}}));
    EXPECT_EQ(json::integer(*json::readJsonFile(path), "v"), 2);
    EXPECT_FALSE(QFile::exists(path + ".tmp"));

    // A folder standing where the temporary file must go makes the write fail.
    QDir(dir.path()).mkdir("store.json.tmp");
    DebugLineCapture capture;
    EXPECT_FALSE(json::writeJsonFile(path, Json{{"v", 3}}));
    EXPECT_TRUE(capture.contains("json: cannot write"));
    EXPECT_EQ(json::integer(*json::readJsonFile(path), "v"), 2);
}
