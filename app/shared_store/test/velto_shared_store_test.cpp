#include "shared_store/src/velto_shared_store.h"

#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velto;
using namespace std::chrono_literals;

namespace {

class VeltoSharedStoreTest : public ::testing::Test {
protected:
    // The space's stored preference as compact JSON text.
    std::string records(const QString& space) {
        const auto stored = json::parse(prefs.getText(VeltoSharedStore::localPrefix + space).value_or("").toUtf8());
        return stored ? json::dump(*stored).toStdString() : std::string();
    }

    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    PlatformChannels channels;
    VeltoSharedStore store{prefs, channels};
};

}  // namespace

TEST_F(VeltoSharedStoreTest, WithoutAHandlerStampsRiseStrictlyInLocalRecords) {
    const qint64 now = Clock::nowUtc().millis();
    QCoro::waitFor(store.write("contact_palettes", "p1", QString("red")));
    QCoro::waitFor(store.write("contact_palettes", "p2", QString("blue")));
    EXPECT_TRUE(store.localMode());
    // The stamp of the channel try that found no handler is spent; the local ones follow it.
    EXPECT_EQ(records("contact_palettes"),
              QString(R"({"p1":{"v":"red","at":%1},"p2":{"v":"blue","at":%2}})").arg(now + 1).arg(now + 2).toStdString());

    time.advance(5ms);
    QCoro::waitFor(store.writeAll("contact_palettes", {{"p1", std::nullopt}, {"p3", QString("green")}}));
    EXPECT_EQ(records("contact_palettes"),
              QString(R"({"p1":{"at":%1},"p2":{"v":"blue","at":%2},"p3":{"v":"green","at":%3}})")
                  .arg(now + 5)
                  .arg(now + 2)
                  .arg(now + 6)
                  .toStdString());
    const QMap<QString, QString> expected{{"p2", "blue"}, {"p3", "green"}};
    EXPECT_EQ(QCoro::waitFor(store.read("contact_palettes")), expected);
    EXPECT_TRUE(QCoro::waitFor(store.read("contact_palette_in_use")).isEmpty());
}

TEST_F(VeltoSharedStoreTest, UnreadableLocalRecordsReadAsNone) {
    prefs.setText(VeltoSharedStore::localPrefix + "broken", "{not json");
    prefs.setText(VeltoSharedStore::localPrefix + "list", "[1]");
    prefs.setText(VeltoSharedStore::localPrefix + "mixed", R"({"a":"x","b":{"v":7,"at":1},"c":{"v":"ok","at":2}})");
    EXPECT_TRUE(QCoro::waitFor(store.read("broken")).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(store.read("list")).isEmpty());
    EXPECT_EQ(QCoro::waitFor(store.read("mixed")), (QMap<QString, QString>{{"c", "ok"}}));

    QCoro::waitFor(store.write("broken", "k", QString("v")));
    EXPECT_EQ(QCoro::waitFor(store.read("broken")), (QMap<QString, QString>{{"k", "v"}}));
}

TEST_F(VeltoSharedStoreTest, WithAHandlerTheChannelKeepsTheValues) {
    QList<Json> calls;
    channels.setHandler(PlatformChannels::sharedStore, [&](QString method, Json arguments) -> QCoro::Task<Json> {
        Json call = arguments;
        call["method"] = method.toStdString();
        calls.append(call);
        if (method == "read")
            co_return *json::parse(R"([{"key":"a","value":"1"},{"key":"b","value":2},{"key":"c"},"d",{"key":"e","value":"5"}])");
        co_return Json();
    });
    const qint64 now = Clock::nowUtc().millis();
    QCoro::waitFor(store.writeAll("s", {{"a", QString("1")}, {"b", std::nullopt}}));
    EXPECT_EQ(QCoro::waitFor(store.read("s")), (QMap<QString, QString>{{"a", "1"}, {"e", "5"}}));
    EXPECT_FALSE(store.localMode());
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(json::dump(calls[0]).toStdString(), QString(R"({"space":"s","key":"a","value":"1","at":%1,"method":"write"})").arg(now).toStdString());
    EXPECT_EQ(json::dump(calls[1]).toStdString(), QString(R"({"space":"s","key":"b","value":null,"at":%1,"method":"write"})").arg(now + 1).toStdString());
    EXPECT_EQ(json::dump(calls[2]).toStdString(), R"({"space":"s","method":"read"})");
}

TEST_F(VeltoSharedStoreTest, ChannelFailuresAreWrittenAndStayInChannelMode) {
    int writes = 0;
    Completion<Json> never;
    channels.setHandler(PlatformChannels::sharedStore, [&](QString method, Json) -> QCoro::Task<Json> {
        if (method == "read") co_return co_await never.wait();
        ++writes;
        throw std::runtime_error("store is locked");
    });
    DebugLineCapture lines;
    QCoro::waitFor(store.writeAll("s", {{"a", QString("1")}, {"b", QString("2")}}));

    auto reading = store.read("s");
    time.advance(6s);
    EXPECT_TRUE(QCoro::waitFor(reading).isEmpty());
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store.localMode());
    EXPECT_EQ(lines.lines(), QStringList({"shared store write s: store is locked",
                                          "shared store read s: no answer within 6000 ms"}));
}
