// The account store, secure texts and per-account documents over a real preference file and
// the in-memory secure store.
#include "account/src/services/account_store.h"
#include "account/src/services/kept_json.h"
#include "account_test_support.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "platform/src/secure_text.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::watch;

// The order of the members matters: the preference file lies in dir, and the store is built on
// prefs and secure, so those must exist first and go last.
class AccountStoreTest : public ::testing::Test {
protected:
    std::optional<DeviceAccount> read() { return *finish(store.read())->value; }
    // An ASSERT inside a helper leaves only the helper, so a failed write is reported but the
    // calling test runs on.
    void write(const DeviceAccount& account) { ASSERT_TRUE(finish(store.write(account))->done); }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    AccountStore store{prefs, secure};
};

TEST_F(AccountStoreTest, WritesIdsToPreferencesAndSecretsOnlyToSecureStorage) {
    write({7, 3, "token-7", "key-7"});
    EXPECT_EQ(prefs.getInt("account_user_id"), 7);
    EXPECT_EQ(prefs.getInt("account_device_id"), 3);
    EXPECT_EQ(secure.values().value("account_device_token"), "token-7");
    EXPECT_EQ(secure.values().value("account_user_key"), "key-7");
    QFile file(prefs.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    // The raw bytes of the file are searched, so a secret would be found under any key.
    EXPECT_FALSE(onDisk.contains("token-7"));
    EXPECT_FALSE(onDisk.contains("key-7"));

    EXPECT_EQ(read(), DeviceAccount({7, 3, "token-7", "key-7"}));
    // A restart reads the same account from a fresh preference object.
    Preferences again(prefs.path());
    // The secure store is shared with the first one; only the ids have to come back from the file.
    AccountStore restarted(again, secure);
    EXPECT_EQ(*finish(restarted.read())->value, DeviceAccount({7, 3, "token-7", "key-7"}));
}

// An empty secret means "unchanged", not "erase": the second write moves the device id from 3 to 4
// and leaves both secrets as they were.
TEST_F(AccountStoreTest, EmptyTokenOrKeyKeepsTheStoredValueAndOldUsernameGoes) {
    prefs.setText("account_username", "old form");
    write({7, 3, "token-7", "key-7"});
    write({7, 4, "", ""});
    EXPECT_EQ(read(), DeviceAccount({7, 4, "token-7", "key-7"}));
    EXPECT_FALSE(prefs.contains("account_username"));
}

// The user id and both secrets are still stored, but one missing id is enough for no account at
// all.
TEST_F(AccountStoreTest, MissingDeviceIdReadsAsNoAccount) {
    write({7, 3, "token-7", "key-7"});
    prefs.remove("account_device_id");
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(AccountStoreTest, BlankNullAndUndefinedSecretsReadAsEmpty) {
    for (const QString stored : {"null", "undefined", "   "}) {
        write({7, 3, stored, "key-7"});
        EXPECT_EQ(read(), DeviceAccount({7, 3, "", "key-7"})) << stored.toStdString();
    }
}

// The two secure reads run one after the other, each with its own limit of three seconds. At 2999
// ms the token's read is pending, at 3000 it gives up, and at 6000 the key's read does too. The
// ids come from the preferences and survive.
TEST_F(AccountStoreTest, HangingSecureStoreGivesUpAfterThreeSecondsPerCallAndKeepsTheAccount) {
    write({7, 3, "token-7", "key-7"});
    secure.hang();
    DebugLineCapture lines;
    VirtualTime time;
    // watch() leaves the read pending, so the test can look at it between the steps of the virtual
    // clock.
    auto reading = watch(store.read());
    time.advance(std::chrono::milliseconds(2999));
    EXPECT_FALSE(reading->done);
    time.advance(std::chrono::milliseconds(1));  // the token's read gives up; the key's starts
    EXPECT_FALSE(reading->done);
    time.advance(std::chrono::seconds(3));
    ASSERT_TRUE(reading->done);
    EXPECT_EQ(*reading->value, DeviceAccount({7, 3, "", ""}));
    EXPECT_TRUE(lines.contains("secure read of account_device_token"));
    EXPECT_TRUE(lines.contains("secure read of account_user_key"));
    // The log may name the entry that hung, but must not show its value.
    for (const QString& line : lines.lines()) EXPECT_FALSE(line.contains("token-7") || line.contains("key-7"));

    // Nothing was lost: once the store answers again, the whole account reads back.
    secure.answerNormally();
    EXPECT_EQ(read(), DeviceAccount({7, 3, "token-7", "key-7"}));
}

TEST_F(AccountStoreTest, ClearRemovesEverythingAndSurvivesAFailingSecureStore) {
    write({7, 3, "token-7", "key-7"});
    ASSERT_TRUE(finish(store.clear())->done);
    EXPECT_FALSE(prefs.contains("account_user_id"));
    EXPECT_FALSE(prefs.contains("account_device_id"));
    EXPECT_TRUE(secure.values().isEmpty());

    // Written before the store starts failing, so there is an account to clear.
    write({7, 3, "token-7", "key-7"});
    secure.fail("locked");
    DebugLineCapture lines;
    auto clearing = finish(store.clear());
    EXPECT_TRUE(clearing->done);
    EXPECT_FALSE(clearing->error);
    EXPECT_FALSE(prefs.contains("account_user_id"));
    // The stored secrets are two, token and key, and two failures are logged, while clear() itself
    // still ends without an error.
    EXPECT_EQ(lines.lines().filter("account store: ").size(), 2);
}

// Unlike clear(), a write passes its failure on, so the caller learns that the secret was not
// stored. The logged line names the entry but not the value.
TEST_F(AccountStoreTest, FailedSecureWriteReachesTheCaller) {
    secure.fail("locked");
    DebugLineCapture lines;
    auto writing = finish(secureWrite(secure, "account_user_key", "key-7"));
    EXPECT_TRUE(writing->error);
    EXPECT_TRUE(lines.contains("secure write of account_user_key: "));
    EXPECT_FALSE(lines.contains("key-7"));
}

TEST_F(AccountStoreTest, NicknameIsReadOnlyWhenNotBlank) {
    EXPECT_EQ(store.readNickname(), std::nullopt);
    prefs.setText("account_nickname", "  ");
    EXPECT_EQ(store.readNickname(), std::nullopt);
    prefs.setText("account_nickname", "Robin");
    EXPECT_EQ(store.readNickname(), "Robin");
}

// Account 51 is there because its keys begin with the same characters as those of account 5: the
// match has to include the dot after the number. A name with a dot of its own, "member.9", still
// belongs to account 5 and goes with it.
TEST(KeptJson, ForgettingAnAccountKeepsOtherAccountsAndContactDocuments) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    EXPECT_EQ(KeptJson::accountKey(5, "profile"), "velto.kept.5.profile");
    KeptJson::write(prefs, KeptJson::accountKey(5, "profile"), Json{{"a", 1}});
    KeptJson::write(prefs, KeptJson::accountKey(5, "member.9"), Json::array({1, 2}));
    KeptJson::write(prefs, KeptJson::accountKey(51, "profile"), Json{{"b", 2}});
    KeptJson::write(prefs, "velto.member_contact.9", Json("x"));

    KeptJson::forgetAccount(prefs, 5);
    EXPECT_EQ(KeptJson::read(prefs, "velto.kept.5.profile"), std::nullopt);
    EXPECT_EQ(KeptJson::read(prefs, "velto.kept.5.member.9"), std::nullopt);
    EXPECT_EQ(KeptJson::read(prefs, "velto.kept.51.profile"), Json({{"b", 2}}));
    EXPECT_EQ(KeptJson::read(prefs, "velto.member_contact.9"), Json("x"));
}

TEST(KeptJson, WritingNoneRemovesAndTextThatIsNotJsonReadsAsNone) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    KeptJson::write(prefs, "velto.kept.5.pins", Json{{"a", 1}});
    // Writing no value removes the key itself; it does not leave a stored null behind.
    KeptJson::write(prefs, "velto.kept.5.pins", std::nullopt);
    EXPECT_FALSE(prefs.contains("velto.kept.5.pins"));

    // Set directly on the preferences, since KeptJson::write takes a document and could not store
    // broken text. The reader gets none, as for a missing key, and only the one logged line tells
    // the two apart.
    prefs.setText("velto.kept.5.profile", "{not json");
    DebugLineCapture lines;
    EXPECT_EQ(KeptJson::read(prefs, "velto.kept.5.profile"), std::nullopt);
    EXPECT_EQ(lines.lines().size(), 1);
    EXPECT_TRUE(lines.contains("kept velto.kept.5.profile: "));
}

}  // namespace
}  // namespace velto
