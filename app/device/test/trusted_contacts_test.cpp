// Trusted contacts: the lenient reading of stored records, the merge of a newer meeting into a
// held record, the friendship changes, and the round trip through the preference.
#include "device/src/trusted_contacts.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Local time on one fixed day, so at(10) equals the stored text "2024-03-01T10:00:00.000", which
// has no zone.
QDateTime at(int hour) { return QDateTime(QDate(2024, 3, 1), QTime(hour, 0)); }

// Both times are nine o'clock, an hour the other records in the merge cases do not use, so a
// merged time shows which record it came from.
TrustedContact friendOf(const QString& number, qint64 userId) {
    TrustedContact record;
    record.number = number;
    record.userId = userId;
    record.isFriend = true;
    record.zaveviDince = at(9);
    record.lastSeen = at(9);
    record.appOpen = true;
    return record;
}

// Someone met but not a friend: userId and the friendship fields keep their defaults.
TrustedContact mutualContact(const QString& number, QDateTime seen) {
    TrustedContact record;
    record.number = number;
    record.lastSeen = seen;
    record.appOpen = true;
    return record;
}

class TrustedContactsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in the order they are declared. The preferences need the directory's path
    // and the contacts need the preferences, so this order must stay.
    Preferences prefs{dir.filePath(QStringLiteral("prefs.json"))};
    TrustedContacts contacts{prefs};

    // Writes the preference directly, which lets a test store text that TrustedContacts itself
    // would not produce.
    void store(const QString& text) { prefs.setText(TrustedContacts::prefKey, text); }
    QList<TrustedContact> loaded() { return waitForTask(contacts.load()); }
};

TEST_F(TrustedContactsTest, StoredRecordsReadLenientlyAndOnlyJsonTrueIsTrue) {
    store(QStringLiteral(R"([{"name":"A"},{"number":""},{"number":5551230001},7,)"
                         R"({"number":"+15551230002","friend":"true","unfriended":1,"userId":"4","lastSeen":"soon"},)"
                         R"({"number":"+15551230003","friend":true,"userId":9,"lastSeen":"2024-03-01T10:00:00.000"}])"));
    const QList<TrustedContact> records = loaded();
    // Two of six elements remain. A missing, empty or numeric "number" drops the record, and so
    // does an element that is not an object.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].number, "+15551230002");
    // The record survives its badly typed fields, and each one falls back to its default: the text
    // "true" and the number 1 are not true, the text "4" is not an id, and "soon" is not a time.
    EXPECT_FALSE(records[0].isFriend);
    EXPECT_FALSE(records[0].unfriended);
    EXPECT_EQ(records[0].userId, 0);
    EXPECT_FALSE(records[0].lastSeen);
    EXPECT_TRUE(records[1].isFriend);
    EXPECT_EQ(records[1].lastSeen, at(10));

    // An id of 0 means no id, and with no number either there is nothing to match on. An id of 9
    // alone is enough to find the friend.
    EXPECT_FALSE(contacts.isFriend(QString(), 0));
    EXPECT_TRUE(contacts.isFriend(QString(), 9));
    EXPECT_FALSE(contacts.isFriend(QStringLiteral("+15551230002"), 0));
}

TEST_F(TrustedContactsTest, NotJsonOrNotAnArrayGivesNobodyAndKeepsTheStoredText) {
    // The second text is valid JSON but an object, so it has to be refused for its shape and not
    // for a parse error.
    for (const QString& text : {QStringLiteral("{not json"), QStringLiteral(R"({"number":"+15551230001"})")}) {
        store(text);
        TrustedContacts fresh(prefs);
        EXPECT_TRUE(waitForTask(fresh.load()).isEmpty()) << text.toStdString();
        // Loading must not write the empty result back, which would destroy text that could not be
        // read.
        EXPECT_EQ(prefs.getText(TrustedContacts::prefKey), text);
    }
}

TEST(TrustedContactMerge, KeepsWhatIsKnownAndTakesTheNewerMeeting) {
    struct Case {
        const char* what;
        TrustedContact older;
        TrustedContact newer;
        bool isFriend;
        bool unfriended;
        std::optional<QDateTime> zaveviDince;
        std::optional<QDateTime> lastSeen;
    };
    TrustedContact unfriended = mutualContact("+15551230001", at(8));
    unfriended.unfriended = true;
    TrustedContact seenBefore = mutualContact("+15551230001", at(8));
    TrustedContact notSeen;
    notSeen.number = "+15551230001";
    // The hours differ between most records, so each expected time names its source. In the first
    // case the friendship's nine o'clock comes from the older record and the last meeting at
    // eleven from the newer one.
    const std::vector<Case> cases{
        {"a mutual contact over a friend keeps the friendship", friendOf("+15551230001", 4),
         mutualContact("+15551230001", at(11)), true, false, at(9), at(11)},
        {"a friend over an unfriended record is a friend again", unfriended, friendOf("+15551230001", 4), true, false,
         at(9), at(9)},
        {"unfriended stays while neither is a friend", unfriended, mutualContact("+15551230001", at(12)), false, true,
         std::nullopt, at(12)},
        {"a meeting without a time keeps the older one", seenBefore, notSeen, false, false, std::nullopt, at(8)},
    };
    for (const Case& c : cases) {
        const TrustedContact merged = TrustedContact::merge(c.older, c.newer);
        EXPECT_EQ(merged.isFriend, c.isFriend) << c.what;
        EXPECT_EQ(merged.unfriended, c.unfriended) << c.what;
        EXPECT_EQ(merged.zaveviDince, c.zaveviDince) << c.what;
        EXPECT_EQ(merged.lastSeen, c.lastSeen) << c.what;
        EXPECT_EQ(merged.number, c.older.number) << c.what;
    }

    // The newer record has no name, no user id and no server account. Empty fields must not wipe
    // known ones, or meeting a friend again would lose who they are.
    TrustedContact named = friendOf("+15551230001", 4);
    named.name = "Ann";
    named.serverAccount = 7;
    TrustedContact anonymous = mutualContact("+15551230001", at(11));
    const TrustedContact kept = TrustedContact::merge(named, anonymous);
    EXPECT_EQ(kept.name, "Ann");
    EXPECT_EQ(kept.userId, 4);
    EXPECT_EQ(kept.serverAccount, 7);
}

TEST_F(TrustedContactsTest, FriendshipsAreConfirmedAndEndedAndSurviveARestart) {
    VirtualTime clock;
    waitForTask(contacts.remember(mutualContact("+15551230001", at(10))));
    // Compares parsed JSON, so key order does not matter. Fields still at their defaults, such as
    // the friendship flags and the user id, are left out of the stored text.
    EXPECT_EQ(json::parse(prefs.getText(TrustedContacts::prefKey)->toUtf8()).value(),
              json::parse(R"([{"number":"+15551230001","lastSeen":"2024-03-01T10:00:00.000","appOpen":true}])").value());

    const QString before = *prefs.getText(TrustedContacts::prefKey);
    waitForTask(contacts.unfriend(QStringLiteral("+15551230001")));
    EXPECT_EQ(prefs.getText(TrustedContacts::prefKey), before) << "a record that is not a friend is left alone";

    waitForTask(contacts.remember(friendOf("+15551230002", 4)));
    waitForTask(contacts.confirmOnServer(QStringLiteral("+15551230002"), 0));
    // Records stay in the order they were remembered, so index 1 is the number ending in 0002.
    // Confirming with account 0 marks it as on the server while the account is still unknown, and
    // a later call fills in 12.
    EXPECT_TRUE(contacts.records()[1].onServer);
    EXPECT_EQ(contacts.records()[1].serverAccount, 0);
    waitForTask(contacts.confirmOnServer(QStringLiteral("+15551230002"), 12));
    EXPECT_EQ(contacts.records()[1].serverAccount, 12);
    const QString confirmed = *prefs.getText(TrustedContacts::prefKey);
    // Confirming what is already known leaves the stored text as it was.
    waitForTask(contacts.confirmOnServer(QStringLiteral("+15551230002"), 12));
    EXPECT_EQ(prefs.getText(TrustedContacts::prefKey), confirmed);

    waitForTask(contacts.remember(mutualContact("+15551230003", at(11))));
    // Prepared here but remembered further down, so until then a single friend has user id 4.
    TrustedContact sameMember = friendOf("+15551230003", 4);
    EXPECT_EQ(contacts.zavevidWithUserId(4).size(), 1);
    waitForTask(contacts.unfriend(QStringLiteral("+15551230002")));
    EXPECT_TRUE(contacts.wasUnfriended(4));
    waitForTask(contacts.remember(sameMember));
    // Two numbers now share user id 4: 0002 is unfriended and 0003 is a friend. Asking with the
    // number of the friend must give false, although the id alone once gave true.
    EXPECT_FALSE(contacts.wasUnfriended(4, QStringLiteral("+15551230003"))) << "a friend under the key outweighs";

    TrustedContacts restarted(prefs);
    const QList<TrustedContact> reread = waitForTask(restarted.load());
    EXPECT_EQ(reread, contacts.records());
    EXPECT_FALSE(reread[1].isFriend);
    EXPECT_TRUE(reread[1].unfriended);
    // Ending a friendship also clears its start and its server mark, and that has to reach the
    // stored text, since these records were read by a new instance.
    EXPECT_FALSE(reread[1].zaveviDince);
    EXPECT_FALSE(reread[1].onServer);
}

}  // namespace
}  // namespace velto
