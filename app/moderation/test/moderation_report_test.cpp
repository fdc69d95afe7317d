/*
 * Pins down how reports, report pages and people are read from JSON, and the wording shown to
 * staff. The reading tests feed literal JSON through fromJson() and expect bad or absent fields to
 * fall back to defaults without failing the whole report. Most are tables of cases run in a loop,
 * with a trace naming the case that failed. No service or signed-in member is needed.
 */
#include "moderation/src/moderation_report.h"
#include "moderation/src/moderation_words.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// The result is dereferenced unchecked, so each literal must be valid JSON, even where its shape
// is deliberately wrong for the reader.
Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

// The input mixes forms on purpose: the reporter's id is a number and the reported member's is
// text, and both must be accepted.
TEST(ModerationReport, ReadsEveryFieldOfAFullReport) {
    const ModerationReport report = ModerationReport::fromJson(parsed(R"({
        "id": 7, "reason": "spam", "kind": "status", "subject": "status:9", "details": "look", "content": "buy now",
        "status": "closed", "outcome": "handled", "handledNote": "done", "reportedAt": "2026-03-01T10:00:00Z",
        "handledAt": "2026-03-02T10:00:00Z",
        "reporter": {"userId": 3, "nickname": "Ann"},
        "reported": {"userId": "4", "pin": "ZX12", "suspended": true, "suspendedReason": "spam", "reports": 2},
        "current": {"exists": true, "takenDown": false, "title": "Sale", "text": "buy",
                    "items": [{"type": "image", "url": "http://x/a.png", "bytes": 10}]}})"));
    EXPECT_EQ(report.id, 7);
    EXPECT_EQ(report.kind, "status");
    EXPECT_FALSE(report.open());
    EXPECT_TRUE(report.removable());
    // The trailing Z means UTC, so the expected time is built in UTC and the test does not depend
    // on the machine's time zone.
    EXPECT_EQ(report.reportedAt, Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)));
    EXPECT_TRUE(report.handledAt.has_value());
    EXPECT_EQ(report.reporter.name(), "Ann");
    EXPECT_EQ(report.reported.userId, 4);
    EXPECT_TRUE(report.reported.suspended);
    // Suspended without an end is a valid state, which the wording tests further down call "until
    // lifted".
    EXPECT_FALSE(report.reported.suspendedUntil.has_value());
    EXPECT_EQ(report.reported.reports, 2);
    EXPECT_TRUE(report.exists);
    EXPECT_EQ(report.title, QStringLiteral("Sale"));
    // An ASSERT, since going on to items[0] with an empty list would crash instead of failing the
    // test.
    ASSERT_EQ(report.items.size(), 1);
    EXPECT_TRUE(report.items[0].isPicture());
}

// One row of the table below: the name goes into the failure trace, and `check` looks only at the
// fields that row is about.
struct ReadingCase {
    const char* name;
    const char* json;
    std::function<void(const ModerationReport&)> check;
};

TEST(ModerationReport, ReadsWhatIsMissingOrMistypedAsItsDefault) {
    const std::vector<ReadingCase> cases{
        {"empty kind and status", R"({"kind": "", "status": "", "subject": "s"})",
         [](const ModerationReport& r) {
             // An empty string counts as missing. The fallback kind "member" is not removable even
             // though a subject is given, unlike the "status" report above.
             EXPECT_EQ(r.kind, "member");
             EXPECT_FALSE(r.removable());
             EXPECT_EQ(r.status, "open");
             EXPECT_TRUE(r.open());
         }},
        {"missing kind and status", R"({})",
         [](const ModerationReport& r) {
             EXPECT_EQ(r.kind, "member");
             EXPECT_TRUE(r.open());
             EXPECT_EQ(r.id, 0);
             // A missing person reads as a default one, so callers need no separate check for a
             // reporter who is absent.
             EXPECT_EQ(r.reporter, ModerationPerson{});
         }},
        {"no current", R"({"kind": "status", "subject": "s"})",
         [](const ModerationReport& r) {
             EXPECT_FALSE(r.exists);
             EXPECT_FALSE(r.takenDown);
             // Both are optional; the single expectation fails if either of them holds a value.
             EXPECT_FALSE(r.title || r.text);
             EXPECT_TRUE(r.items.isEmpty());
         }},
        {"current of the wrong type", R"({"current": [{"exists": true}]})",
         [](const ModerationReport& r) { EXPECT_FALSE(r.exists); }},
        {"flags only for true", R"({"current": {"exists": "true", "takenDown": 1}, "reported": {"suspended": "yes"}})",
         [](const ModerationReport& r) {
             // Only the JSON value true sets a flag. The text "true", the number 1 and "yes" all
             // read as false, so a mistyped field cannot mark someone suspended.
             EXPECT_FALSE(r.exists);
             EXPECT_FALSE(r.takenDown);
             EXPECT_FALSE(r.reported.suspended);
         }},
        {"integers as text, fractions refused", R"({"id": "12", "current": {"items": [
              {"type": "video", "url": "u1", "bytes": "2048"}, {"type": "video", "url": "u2", "bytes": "2.5"},
              {"type": "video", "url": "u3", "bytes": 2.5}]}})",
         [](const ModerationReport& r) {
             EXPECT_EQ(r.id, 12);
             ASSERT_EQ(r.items.size(), 3);
             EXPECT_EQ(r.items[0].bytes, 2048);
             // Neither "2.5" nor 2.5 is rounded to 2. The size falls to 0, yet the item itself
             // stays in the list.
             EXPECT_EQ(r.items[1].bytes, 0);
             EXPECT_EQ(r.items[2].bytes, 0);
         }},
        {"media without url, a number as url, without type", R"({"current": {"items": [
              {"type": "image"}, {"type": "image", "url": 5}, "http://x/loose.png", {"url": "http://x/v.mp4"},
              {"type": "image", "url": "http://x/p.png"}]}})",
         [](const ModerationReport& r) {
             // Of five entries, two survive: the first has no url, the second has a number for
             // one, and the third is a bare string, not an object.
             ASSERT_EQ(r.items.size(), 2);
             EXPECT_EQ(r.items[0].url, "http://x/v.mp4");
             // An item without a type is kept but is not treated as a picture.
             EXPECT_FALSE(r.items[0].isPicture());
             EXPECT_EQ(r.items[1].url, "http://x/p.png");
         }},
        {"times only from readable texts", R"({"reportedAt": 1700000000, "handledAt": "yesterday"})",
         [](const ModerationReport& r) {
             // A number is not taken for a time, and neither is text that cannot be read as a
             // date; both leave the field empty.
             EXPECT_FALSE(r.reportedAt);
             EXPECT_FALSE(r.handledAt);
         }},
    };
    for (const ReadingCase& c : cases) {
        // Lives for one pass of the loop, so a failure inside `check` reports which case it came
        // from.
        SCOPED_TRACE(c.name);
        c.check(ModerationReport::fromJson(parsed(c.json)));
    }
}

// `next` follows the same integer rule as ids: 40 and "40" are read, 40.5 is not cut to 40, and
// other types give no value. That differs from an id, which falls back to 0.
TEST(ModerationReport, NextOfEachJsonType) {
    const std::vector<std::pair<const char*, std::optional<qint64>>> cases{
        {R"({"next": 40})", 40},      {R"({"next": "40"})", 40},   {R"({"next": 40.5})", std::nullopt},
        {R"({"next": true})", std::nullopt}, {R"({"next": null})", std::nullopt}, {R"({"next": [40]})", std::nullopt},
        {R"({"next": {"id": 40}})", std::nullopt}, {R"({})", std::nullopt},
    };
    for (const auto& [text, next] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ModerationReports::fromJson(parsed(text)).next, next);
    }
}

TEST(ModerationReport, ListSkipsElementsThatAreNoObjects) {
    // The 5 and the "x" are dropped without disturbing the rest, so ids 2 and 1 stay in the order
    // received and 1 ends up at index 1.
    const ModerationReports page = ModerationReports::fromJson(parsed(R"({"reports": [{"id": 2}, 5, "x", {"id": 1}]})"));
    ASSERT_EQ(page.reports.size(), 2);
    EXPECT_EQ(page.reports[1].id, 1);
    // An object where the list belongs gives an empty page; its lone report is not picked up.
    EXPECT_TRUE(ModerationReports::fromJson(parsed(R"({"reports": {"id": 2}})")).reports.isEmpty());
}

// The nickname is trimmed first, so one made of spaces falls through to the pin, and without a pin
// to the id. JSON that is no object at all leaves the id at 0.
TEST(ModerationPerson, NameFromNicknamePinOrId) {
    const std::vector<std::pair<const char*, QString>> cases{
        {R"({"userId": 5, "nickname": "  Sam  ", "pin": "AB12"})", "Sam"},
        {R"({"userId": 5, "nickname": "   ", "pin": "AB12"})", "AB12"},
        {R"({"userId": 5, "nickname": "   "})", "Velto #5"},
        {R"({"userId": 5, "nickname": 7})", "Velto #5"},
        {R"("not an object")", "Velto #0"},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ModerationPerson::fromJson(parsed(text)).name(), name);
    }
}

TEST(ModerationWords, KindsReasonsAndSizes) {
    EXPECT_EQ(moderationWords::kindWord("reply"), "Post reply");
    // Unknown values are handled differently: a kind falls back to "Member", while a reason is
    // shown exactly as received.
    EXPECT_EQ(moderationWords::kindWord("anything"), "Member");
    EXPECT_EQ(moderationWords::reasonWords("impersonation"), "Pretending to be someone else");
    EXPECT_EQ(moderationWords::reasonWords("made-up"), "made-up");
    // Sizes are divided by 1024 * 1024: 3565158 / 1048576 is just under 3.4. Dividing by a million
    // would give 3.6.
    EXPECT_EQ(moderationWords::videoWords(3565158), "Video, 3.4 MB");
    EXPECT_EQ(moderationWords::videoWords(0), "Video, 0.0 MB");
}

// The steps build on one person who is changed along the way, so their order matters.
TEST(ModerationWords, PersonLinesCountReportsAndSuspension) {
    ModerationPerson person;
    person.userId = 8;
    person.reports = 1;
    // With neither nickname nor pin, the name is already "Velto #8" and the id is not repeated.
    // Once a pin becomes the name, the id follows as a part of its own.
    EXPECT_EQ(moderationWords::personLine(person, true), "Velto #8 · 1 report");
    EXPECT_EQ(moderationWords::personLine(person, false), "Velto #8");
    person.pin = QStringLiteral("PQ34");
    person.reports = 2;
    EXPECT_EQ(moderationWords::personLine(person, true), "PQ34 · Velto #8 · 2 reports");
    // Someone who is not suspended gets an empty line, whatever their report count.
    EXPECT_EQ(moderationWords::suspendedLine(person, QDateTime::currentDateTime()), "");
    person.suspended = true;
    EXPECT_EQ(moderationWords::suspendedLine(person, QDateTime::currentDateTime()), "Suspended until lifted");
    person.suspendedReason = QStringLiteral("spam");
    EXPECT_EQ(moderationWords::suspendedLine(person, QDateTime::currentDateTime()), "Suspended until lifted: spam");
}

}  // namespace
}  // namespace velto
