/*
 * Covers timed captions as JSON, the lookup from a recorded sound to its words, and the exception
 * that carries a sentence for the user. Times are held in microseconds but written in whole
 * milliseconds, so the tests watch for truncation on the way out and overflow on the way in.
 */
#include "media/src/camera_media_exception.h"
#include "media/src/recorded_words.h"
#include "media/src/timed_words.h"
#include "platform/src/json.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::microseconds;

TEST(TimedWords, WritesWholeMillisecondsTruncatedTowardZeroInFieldOrder) {
    struct Case {
        microseconds start, end;
        const char* json;
    };
    // Division drops the rest toward zero: 1,999,900 µs becomes 1999, and -1500 µs becomes -1, not
    // -2.
    const Case cases[] = {
        {microseconds(1'500'000), microseconds(3'250'000), R"({"start":1500,"end":3250,"text":"hi"})"},
        {microseconds(1'999'900), microseconds(2'000'000), R"({"start":1999,"end":2000,"text":"hi"})"},
        {microseconds(-1'500), microseconds(999), R"({"start":-1,"end":0,"text":"hi"})"},
    };
    // Compares the dumped text, so the order of the fields counts as well as their values.
    for (const auto& c : cases)
        EXPECT_EQ(json::dump(TimedWords(c.start, c.end, "hi").toJson()), QByteArray(c.json)) << c.json;
}

TEST(TimedWords, ReadsOnlyIntegerTimesAndStringText) {
    struct Case {
        const char* json;
        bool read;
    };
    // Extra members and another order are accepted. A time must be written as an integer, so 1.0
    // is refused although its value is whole. The limit holds in both directions, and the largest
    // 64-bit number shows why: times 1000 it would no longer fit.
    const Case cases[] = {
        {R"({"start":0,"end":1000,"text":""})", true},
        {R"({"extra":true,"text":"a","end":1000,"start":5})", true},
        {R"({"start":"0","end":1000,"text":"a"})", false},
        {R"({"start":0.5,"end":1000,"text":"a"})", false},
        {R"({"start":1.0,"end":1000,"text":"a"})", false},
        {R"({"start":0,"text":"a"})", false},
        {R"({"start":0,"end":1000,"text":7})", false},
        {R"({"start":0,"end":1000,"text":null})", false},
        {R"([0,1000,"a"])", false},
        {R"("cue")", false},
        // Times from other members stay below 10^12 ms, where microseconds cannot overflow.
        {R"({"start":0,"end":1000000000000,"text":"a"})", true},
        {R"({"start":0,"end":10000000000000,"text":"a"})", false},
        {R"({"start":-10000000000000,"end":0,"text":"a"})", false},
        {R"({"start":9223372036854775807,"end":0,"text":"a"})", false},
    };
    for (const auto& c : cases) {
        auto value = json::parse(c.json);
        // The text has to parse first, so a refusal below comes from fromJson and not from the
        // parser.
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(TimedWords::fromJson(*value).has_value(), c.read) << c.json;
    }
}

TEST(TimedWords, RoundTripsAndRewritesTextKeepingTimes) {
    TimedWords cue(microseconds(1'500'000), microseconds(3'250'000), "hello");
    // Equal only because both times are whole milliseconds; 1,999,900 µs would come back as
    // 1,999,000.
    EXPECT_EQ(TimedWords::fromJson(cue.toJson()), cue);
    TimedWords rewritten = cue.copyWith("hello there");
    EXPECT_EQ(rewritten.start(), cue.start());
    EXPECT_EQ(rewritten.end(), cue.end());
    EXPECT_EQ(rewritten.text(), "hello there");
}

TEST(RecordedWords, LooksUpByBufferNotContentsAndForgetsGoneBuffers) {
    RecordedWords lookup;
    // Two buffers with equal contents, so a lookup that compared bytes would find the first one's
    // words for the second.
    auto first = std::make_shared<const QByteArray>("same sound");
    auto second = std::make_shared<const QByteArray>("same sound");
    EXPECT_FALSE(lookup.of(first));

    auto pending = std::make_shared<Completion<std::optional<QList<TimedWords>>>>();
    // The words can be attached before they are ready: the lookup hands back the same pending
    // completion, which a caller can wait on.
    lookup.attach(first, pending);
    ASSERT_TRUE(lookup.of(first));
    EXPECT_EQ(*lookup.of(first), pending);
    EXPECT_FALSE(lookup.of(second));

    std::weak_ptr<const QByteArray> watched = first;
    // Drops the only owning pointer outside the lookup, so the buffer survives only if the lookup
    // owns it too.
    first.reset();
    EXPECT_TRUE(watched.expired());  // the entry did not keep the buffer alive
    EXPECT_FALSE(lookup.of(second));
}

TEST(CameraMediaException, ReadsAsItsSentenceAlone) {
    CameraMediaException error("Could not make the video.");
    // No type name or prefix is added, so the text can be shown as it is.
    EXPECT_STREQ(error.what(), "Could not make the video.");
    EXPECT_EQ(error.message(), "Could not make the video.");
}
