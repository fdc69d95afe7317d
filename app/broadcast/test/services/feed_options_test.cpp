/*
 * Checks how the options for a new post are read, described, saved and turned into a draft.
 * Options come from JSON through fromJson(), or from an account's preferences through load(), and
 * a value that cannot be used gives way to its default. feedDraft() then joins them with the
 * files, texts and place, asking for the device's location only when the options need it and no
 * place was given. A small fake counts those requests and can make them fail.
 */
#include "broadcast/src/services/feed_options.h"

#include "account/src/services/kept_json.h"
#include "places/src/device_location.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

std::unique_ptr<FeedOptions> kept(const char* text) { return FeedOptions::fromJson(json::parse(QByteArray(text))); }

// Stands in for the device's location and counts how often it is asked. The function from locate()
// holds a pointer to this object, so the object must live until the draft is finished.
struct Located {
    int asked = 0;
    std::optional<LocationProblem> problem;

    LocateDevice locate() {
        return [this]() -> QCoro::Task<LocationFix> {
            ++asked;
            // The co_return below makes this lambda a coroutine, so the exception is kept in the
            // task and comes out where the task is awaited, not where the function is called.
            if (problem) throw *problem;
            co_return LocationFix{51.5, -0.12, std::nullopt, std::nullopt, Timestamp::fromMillis(0)};
        };
    }
};

}  // namespace

// Each value is judged by itself, so a bad one does not spoil its neighbours. In the second row
// "selected" is no audience for the feed, 48 is not among the durations and "true" is text, so all
// three fall back. In the fourth, the capital letter and the quoted 72 are enough for that.
TEST(FeedOptionsTest, KeptValuesOfTheWrongKindLoadTheirDefaults) {
    struct Case {
        const char* kept;
        BroadcastAudience audience;
        int hours;
        bool here;
        QString summary;
    };
    const std::vector<Case> cases{
        {R"({"audience": "everyone", "hours": 0, "here": true})", BroadcastAudience::everyone, 0, true,
         "Zavevid and contacts · Until you delete it · where I am"},
        {R"({"audience": "selected", "hours": 48, "here": "true"})", BroadcastAudience::zavevid, 24, false, ""},
        {R"({"audience": "except", "hours": 2.5})", BroadcastAudience::zavevid, 24, false, ""},
        {R"({"audience": "Everyone", "hours": "72"})", BroadcastAudience::zavevid, 24, false, ""},
        {R"({"audience": "public", "hours": 168, "here": false})", BroadcastAudience::public_, 168, false, ""},
        {R"({"audience": "me", "hours": 1})", BroadcastAudience::me, 1, false, ""},
        {R"(["everyone"])", BroadcastAudience::zavevid, 24, false, "Zavevid only · 1 day"},
    };
    for (const Case& c : cases) {
        const auto options = kept(c.kept);
        EXPECT_EQ(options->audience(), c.audience) << c.kept;
        EXPECT_EQ(options->hours(), c.hours) << c.kept;
        EXPECT_EQ(options->here(), c.here) << c.kept;
        // An empty summary in a row means that the row does not check it.
        if (!c.summary.isEmpty()) {
            EXPECT_EQ(options->summary(), c.summary) << c.kept;
        }
    }
    // Public posts are found by place: the summary says so even with the switch off.
    EXPECT_TRUE(kept(R"({"audience": "public"})")->summary().endsWith(" · 1 day · where I am"));
    EXPECT_EQ(FeedOptions::fromJson(std::nullopt)->summary(), "Zavevid only · 1 day");
}

TEST(FeedOptionsTest, DurationWordsAndTheFeedsAudiences) {
    EXPECT_EQ(broadcastDurationWords(1), "1 hour");
    EXPECT_EQ(broadcastDurationWords(72), "3 days");
    EXPECT_EQ(broadcastDurationWords(168), "1 week");
    EXPECT_EQ(broadcastDurationWords(0), "Until you delete it");
    // Hours without words of their own are given as a plain number, although 48 is refused when
    // options are read.
    EXPECT_EQ(broadcastDurationWords(48), "48 hours");
    const QList<BroadcastAudience> audiences = feedAudiences();
    EXPECT_EQ(audiences.size(), 8);
    EXPECT_FALSE(audiences.contains(BroadcastAudience::selected));
    EXPECT_FALSE(audiences.contains(BroadcastAudience::except));
    EXPECT_EQ(audiences.first(), BroadcastAudience::everyone);
    EXPECT_EQ(audiences.last(), BroadcastAudience::anyone);
}

TEST(FeedOptionsTest, SavedPerAccountAndUnsavedChangesStayWithTheInstance) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    auto options = FeedOptions::load(prefs, 7);
    QSignalSpy changed(options.get(), &FeedOptions::changed);
    options->set(BroadcastAudience::me, 72, true);
    // An empty audience leaves the current one as it is. changed() is still sent, so two calls
    // give two signals.
    options->set(std::nullopt);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(options->toJson(), (Json{{"audience", "me"}, {"hours", 72}, {"here", true}}));
    // Not saved: the kept default is as it was.
    EXPECT_EQ(FeedOptions::load(prefs, 7)->audience(), BroadcastAudience::zavevid);

    options->save(prefs, 7);
    EXPECT_EQ(FeedOptions::load(prefs, 7)->summary(), options->summary());
    EXPECT_EQ(FeedOptions::load(prefs, 8)->summary(), "Zavevid only · 1 day");
    EXPECT_TRUE(KeptJson::read(prefs, KeptJson::accountKey(7, "feed.defaults")));
}

// The same fake serves all four drafts, so asked is a running count: 0 after the first, 1 after
// the second and still 1 after the third, which brings its own place.
TEST(FeedOptionsTest, DraftTakesTheOptionsAndThePlace) {
    Located device;
    const auto forGood = kept(R"({"audience": "everyone", "hours": 0})");
    const NewBroadcast lasting = waitForTask(feedDraft(*forGood, {"a.jpg"}, "Hello", "Walk", std::nullopt, device.locate()));
    EXPECT_TRUE(lasting.permanent);
    // Zero hours means that the post stays until it is deleted. The draft says so with permanent,
    // and hours carries the default of 24 instead of 0.
    EXPECT_EQ(lasting.hours, 24);
    EXPECT_EQ(lasting.audience, BroadcastAudience::everyone);
    EXPECT_EQ(lasting.files, QStringList{"a.jpg"});
    EXPECT_EQ(lasting.text, "Hello");
    EXPECT_EQ(lasting.title, "Walk");
    EXPECT_FALSE(lasting.place);
    EXPECT_TRUE(lasting.people.isEmpty());
    EXPECT_EQ(device.asked, 0);

    // Public with the switch off still asks where the device is.
    const auto nearby = kept(R"({"audience": "public", "hours": 72})");
    const NewBroadcast placed = waitForTask(feedDraft(*nearby, {}, "", "", std::nullopt, device.locate()));
    EXPECT_EQ(device.asked, 1);
    EXPECT_FALSE(placed.permanent);
    EXPECT_EQ(placed.hours, 72);
    ASSERT_TRUE(placed.place);
    EXPECT_EQ(placed.place->latitude, 51.5);
    EXPECT_EQ(placed.place->longitude, -0.12);
    EXPECT_FALSE(placed.place->place);
    EXPECT_EQ(placed.place->locationKm, 10);

    // A place given is never asked for.
    const BroadcastPlace park{1, 2, QStringLiteral("Park"), 1};
    const NewBroadcast given = waitForTask(feedDraft(*nearby, {}, "", "", park, device.locate()));
    EXPECT_EQ(device.asked, 1);
    EXPECT_EQ(given.place->place, "Park");

    device.problem = LocationProblem::denied();
    try {
        // Without a place there is no draft: the location problem passes through feedDraft() to
        // the caller unchanged.
        waitForTask(feedDraft(*nearby, {}, "", "", std::nullopt, device.locate()));
        ADD_FAILURE() << "drafted";
    } catch (const LocationProblem& problem) {
        EXPECT_EQ(problem.message, LocationProblem::denied().message);
    }
}

TEST(FeedOptionsTest, MoreThanTenFilesFailBeforeAnything) {
    Located device;
    // With here on, a draft would ask for the location. The count of 0 below therefore proves that
    // the number of files is checked first.
    const auto options = kept(R"({"here": true})");
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven.append(QStringLiteral("f%1.jpg").arg(i));
    try {
        waitForTask(feedDraft(*options, eleven, "", "", std::nullopt, device.locate()));
        ADD_FAILURE() << "drafted";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "A post takes at most 10 pictures and videos.");
    }
    EXPECT_EQ(device.asked, 0);
    // Ten is the last number allowed, so the same list with one file less must pass.
    eleven.removeLast();
    EXPECT_EQ(waitForTask(feedDraft(*options, eleven, "", "", std::nullopt, device.locate())).files.size(), 10);
}
