// This installation's device id: made once, kept in the preferences, random and well formed.
#include "api_client/src/device_id.h"
#include "api_test_support.h"
#include "platform/src/preferences.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace velto {
namespace {

using testing_support::runToEnd;

class DeviceIdTest : public ::testing::Test {
protected:
    // The id is held for the whole process, so each test drops it on both sides; a load would
    // otherwise give the id of an earlier test.
    void SetUp() override { DeviceId::forgetForTest(); }
    void TearDown() override { DeviceId::forgetForTest(); }
    QTemporaryDir dir;
};

TEST_F(DeviceIdTest, GeneratesSixteenLowerCaseHexDigits) {
    const QRegularExpression form("^[0-9a-f]{16}$");
    QSet<QString> ids;
    std::array<int, 16> counts{};
    for (int i = 0; i < 2000; ++i) {
        const QString id = DeviceId::generate();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        ids.insert(id);
        // Base 16 turns the digit into its own counter's index, "a" into 10; the match asserted
        // above keeps the index within 0 to 15.
        for (QChar digit : id) ++counts[size_t(QString(digit).toInt(nullptr, 16))];
    }
    // Sixteen hexadecimal digits are 64 bits, so a repeat among 2,000 random ids is practically
    // impossible.
    EXPECT_EQ(ids.size(), 2000);
    // 32,000 digits: each of the 16 near 2,000; a biased source would stray far.
    for (int count : counts) EXPECT_NEAR(count, 2000, 300);
}

TEST_F(DeviceIdTest, IsMadeOnceAndKeptInThePreferences) {
    Preferences prefs(dir.filePath("preferences.json"));
    const QString made = runToEnd(DeviceId::load(prefs));
    EXPECT_EQ(prefs.getText("device_id"), made);
    EXPECT_FALSE(prefs.contains("device_id_made_on"));
    EXPECT_EQ(DeviceId::serverKey(), made);

    // Dropping the held id stands for a restart: the second load can match the first only through
    // the file.
    DeviceId::forgetForTest();
    Preferences reopened(dir.filePath("preferences.json"));
    EXPECT_EQ(runToEnd(DeviceId::load(reopened)), made);
}

TEST_F(DeviceIdTest, WithoutWorkingPreferencesAFreshIdIsHeldForTheProcess) {
    Preferences broken(dir.filePath("missing-folder/and/file.json"));
    QFile blocker(dir.filePath("missing-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    const QString made = runToEnd(DeviceId::load(broken));
    EXPECT_EQ(made.size(), 16);
    // The preferences hold no id, as the next check shows, so the same answer twice must come from
    // the process itself.
    EXPECT_EQ(runToEnd(DeviceId::load(broken)), made);
    EXPECT_FALSE(broken.contains("device_id"));
}

}  // namespace
}  // namespace velto
