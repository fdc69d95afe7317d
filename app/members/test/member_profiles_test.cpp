// Member profiles kept per account, with live presence laid over them, and device-wide links
// to contacts.
#include "account/src/services/kept_json.h"
#include "account/src/services/member_presences.h"
#include "members/src/member_batteries.h"
#include "members/src/member_profiles.h"
#include "members_test_support.h"
#include "toolkit_core/src/clock.h"

namespace velto {
namespace {

using members_test::finish;

TEST(MemberProfileJson, ReadsOddValuesAsNone) {
    // The second argument, 9, is the id to fall back on. This document has its own userId, so the
    // text "42" is read as the number 42 and the 9 goes unused. Text with spaces around it is
    // trimmed, and text of spaces alone counts as none.
    const MemberProfile profile = MemberProfile::fromJson(
        Json{{"userId", "42"}, {"publicNickname", "  Kim  "}, {"displayName", 7}, {"publicPin", "   "},
             {"mutualZavevid", "true"}, {"lastOnline", "now"}, {"battery", Json{{"percent", 55.6}, {"charging", "yes"}}}},
        9);
    EXPECT_EQ(profile.userId, 42);
    EXPECT_EQ(profile.publicNickname, "Kim");
    EXPECT_EQ(profile.displayName, std::nullopt);
    EXPECT_EQ(profile.publicPin, std::nullopt);
    // Only a real JSON true counts: the text "true" reads as false.
    EXPECT_FALSE(profile.mutualZavevid);
    EXPECT_EQ(profile.lastOnline, "now");
    ASSERT_TRUE(profile.battery);
    // 55.6 is rounded to the nearest whole percent, not cut to 55. A charging value of the wrong
    // type is dropped without losing the reading.
    EXPECT_EQ(profile.battery->percent, 56);
    EXPECT_EQ(profile.battery->charging, std::nullopt);

    // With no userId the fallback 9 is taken. A percent that is text makes the whole battery none,
    // unlike the odd charging value above.
    const MemberProfile bare = MemberProfile::fromJson(Json{{"mutualZavevid", true}, {"battery", Json{{"percent", "5"}}}}, 9);
    EXPECT_EQ(bare.userId, 9);
    EXPECT_TRUE(bare.mutualZavevid);
    EXPECT_EQ(bare.battery, std::nullopt);
    EXPECT_EQ(bare.shown(), "Velto member");
    // The caller's fallback replaces the general wording when the profile has no name to show.
    EXPECT_EQ(bare.shown("T55"), "T55");
    EXPECT_EQ(profile.shown(), "Kim");

    // Written in a fixed order, never with a battery.
    EXPECT_EQ(json::dump(profile.toJson()),
              R"({"userId":42,"publicNickname":"Kim","displayName":null,"publicPin":null,"mutualZavevid":false,)"
              R"("lastOnline":"now","lastReached":null})");
}

class MemberProfilesTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        me = signUp("robin");
    }
    // Everything but lastOnline is fixed, so a test varies just that. The battery reading carries
    // no time.
    MemberProfile kim(std::optional<QString> lastOnline) const {
        MemberProfile profile;
        profile.userId = 77;
        profile.publicNickname = "Kim";
        profile.lastOnline = lastOnline;
        profile.lastReached = "2026-12-14T10:00:00.000Z";
        profile.battery = MemberBattery{40, true, std::nullopt};
        return profile;
    }
    // Reads the preferences directly, past the cache in MemberProfiles. A document that is not
    // there comes back as a null Json, which the tests check with is_null().
    Json keptDocument(qint64 accountId) {
        return KeptJson::read(prefs, KeptJson::accountKey(accountId, MemberProfiles::documentName(77))).value_or(Json());
    }

    // The clock stands at 16:42:10 UTC, so a "now" cut down to its hour is 16:00:00.
    VirtualTime time{Timestamp::fromMillis(QDateTime(QDate(2026, 12, 14), QTime(16, 42, 10), Qt::UTC).toMSecsSinceEpoch())};
    qint64 me = 0;
    MemberPresences presences;
    MemberBatteries batteries;
};

TEST_F(MemberProfilesTest, ANowIsKeptAsTheHourWhileTheStoresHearNow) {
    MemberProfiles profiles(*account, prefs, presences, batteries);
    finish(profiles.remember(kim("now")));
    EXPECT_EQ(json::text(keptDocument(me), "lastOnline"), "2026-12-14T16:00:00.000Z");
    EXPECT_EQ(json::text(keptDocument(me), "lastReached"), "2026-12-14T10:00:00.000Z");
    EXPECT_FALSE(keptDocument(me).contains("battery"));
    EXPECT_EQ(presences.lastOnline().value(77), "now");
    EXPECT_EQ(batteries.of(77)->percent, 40);
    EXPECT_EQ(finish(profiles.kept(77))->lastOnline, "now");  // from the cache

    // After a restart: the hour, unless the presences know better.
    MemberPresences restarted;
    // A second instance over the same preferences starts with an empty cache and has to read the
    // stored document. The batteries are the same object as before and still hold 40% for member
    // 77.
    MemberProfiles again(*account, prefs, restarted, batteries);
    EXPECT_EQ(finish(again.kept(77))->lastOnline, "2026-12-14T16:00:00.000Z");
    // Only lastOnline is overridden. The reached time is passed as none, so the stored 10:00 stays
    // in the result.
    restarted.set(77, QString("now"), std::nullopt);
    const auto live = finish(again.kept(77));
    EXPECT_EQ(live->lastOnline, "now");
    EXPECT_EQ(live->lastReached, "2026-12-14T10:00:00.000Z");
    // The battery store still knows 40%, yet a profile read from storage does not take it over.
    EXPECT_EQ(live->battery, std::nullopt);

    // A fresh profile without a battery clears the known one.
    MemberProfile noBattery = kim("2026-12-14T12:00:00Z");
    // No battery in a remembered profile is itself news: the 40% known for member 77 has to go.
    noBattery.battery.reset();
    finish(again.remember(noBattery));
    EXPECT_EQ(batteries.of(77), std::nullopt);
}

TEST_F(MemberProfilesTest, ProfilesBelongToTheSignedInAccount) {
    MemberProfiles profiles(*account, prefs, presences, batteries);
    EXPECT_EQ(finish(profiles.kept(77)), std::nullopt);  // never remembered
    finish(profiles.remember(kim("now")));
    // The link is made while robin is signed in, but its call takes no account. That is why it is
    // still found below, after the sign-out and under sam.
    MemberContacts::link(prefs, 77, LinkedContact{"c-1", "Kim Lee"});

    finish(account->logOut());
    // The profile was in the cache a moment ago, so the sign-out must empty the cache as well as
    // the storage.
    EXPECT_EQ(finish(profiles.kept(77)), std::nullopt);
    finish(profiles.remember(kim("now")));
    EXPECT_TRUE(keptDocument(me).is_null());  // removed at sign-out, not written again

    // Signing in someone else must not bring back the profile, from the cache or from a document
    // under the new account's key.
    const qint64 other = signUp("sam");
    EXPECT_EQ(finish(profiles.kept(77)), std::nullopt);
    EXPECT_TRUE(keptDocument(other).is_null());
    EXPECT_EQ(MemberContacts::of(prefs, 77), (LinkedContact{"c-1", "Kim Lee"}));
}

TEST(LinkedContactJson, NeedsAnId) {
    // An empty id is refused like one of the wrong type, while a missing or odd name just becomes
    // empty text.
    EXPECT_EQ(LinkedContact::fromJson(Json{{"id", ""}, {"name", "Kim"}}), std::nullopt);
    EXPECT_EQ(LinkedContact::fromJson(Json{{"id", 5}}), std::nullopt);
    EXPECT_EQ(LinkedContact::fromJson(Json{{"id", "c-2"}}), (LinkedContact{"c-2", ""}));
    EXPECT_EQ(LinkedContact::fromJson(Json{{"id", "c-2"}, {"name", 3}}), (LinkedContact{"c-2", ""}));
}

TEST(MemberBatteryStore, IgnoresOlderReadings) {
    MemberBatteries batteries;
    const Timestamp noon = Timestamp::fromMillis(1'800'000'000'000);
    batteries.set(5, MemberBattery{50, std::nullopt, noon});
    // A minute older than the stored reading, so it is dropped and 50 stays. The update below is a
    // minute newer and wins.
    batteries.set(5, MemberBattery{20, std::nullopt, noon.plusSeconds(-60)});
    EXPECT_EQ(batteries.of(5)->percent, 50);
    batteries.update({{5, MemberBattery{30, false, noon.plusSeconds(60)}}, {6, std::nullopt}});
    EXPECT_EQ(batteries.of(5)->percent, 30);
    // Percents outside 0 to 100 are clamped, not refused: 130 becomes 100 and -3 becomes 0.
    EXPECT_EQ(MemberBattery::fromJson(Json{{"percent", 130}})->percent, 100);
    EXPECT_EQ(MemberBattery::fromJson(Json{{"percent", -3}, {"at", "2026-01-01T00:00:00Z"}})->percent, 0);
}

}  // namespace
}  // namespace velto
