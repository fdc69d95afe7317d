#include "toolkit_core/src/debug_line.h"
#include "platform/src/json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
