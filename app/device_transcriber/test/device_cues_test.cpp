/*
 * Runs cuesFromSegments over a table of segment lists and compares the start, end and text of the
 * resulting cues. Small helpers build numbered words at given times and the joined text expected
 * of them, which lets a row state little more than times and word ranges. The rows cover the
 * limits on a group, the clamping to the length, the timed and untimed paths, and input of the
 * wrong shape.
 */
#include "device_transcriber/src/device_cues.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

struct Cue {
    qint64 startMs;
    qint64 endMs;
    QString text;
};

// Words named w0, w1, … at the given times.
Json words(const std::vector<qint64>& times) {
    // Numbering starts again at w0 in each call, so the row that groups across two segments writes
    // its third word, w2, by hand.
    Json list = Json::array();
    for (std::size_t i = 0; i < times.size(); ++i) list.push_back({{"text", "w" + std::to_string(i)}, {"ms", times[i]}});
    return list;
}

// The first word is at 0: every(300, 20) runs from 0 to 5700.
std::vector<qint64> every(qint64 stepMs, int count) {
    std::vector<qint64> times;
    for (int i = 0; i < count; ++i) times.push_back(i * stepMs);
    return times;
}

// Both ends are included: named(0, 8) joins nine words.
QString named(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) names.append(QStringLiteral("w%1").arg(i));
    return names.join(' ');
}

}  // namespace

TEST(DeviceCues, SegmentsBecomeCuesByTheGroupingRules) {
    struct Case {
        const char* name;
        Json segments;
        qint64 lengthMs;
        std::vector<Cue> cues;
    };
    // In the first row the tenth word, at 2700, finds nine in the group and closes it there; the
    // nineteenth does the same at 5400. The last word starts at 5700 and is taken to last 600, so
    // the final cue ends at 6300. The word at 9000 in a length of 5000 would give 9000 to 9600,
    // and clamping brings both ends to 5000. Among the mistyped word maps, "ok" alone has both a
    // usable text and an integer time.
    const std::vector<Case> cases = {
        {"words 300 ms apart: nine to a cue",
         Json::array({{{"words", words(every(300, 20))}}}),
         10000,
         {{0, 2700, named(0, 8)}, {2700, 5400, named(9, 17)}, {5400, 6300, named(18, 19)}}},
        {"a pause of 800 ms starts a new cue",
         Json::array({{{"words", words({0, 300, 1100})}}}),
         10000,
         {{0, 1100, named(0, 1)}, {1100, 1700, named(2, 2)}}},
        {"words 450 ms apart: the ninth would end past 3.5 s",
         Json::array({{{"words", words(every(450, 10))}}}),
         10000,
         {{0, 3600, named(0, 7)}, {3600, 4650, named(8, 9)}}},
        {"words are grouped across untimed segments",
         Json::array({{{"words", words({0, 200})}}, {{"words", Json::array({{{"text", "w2"}, {"ms", 400}}})}}}),
         10000,
         {{0, 1000, named(0, 2)}}},
        {"a word past the length is clamped to it",
         Json::array({{{"words", Json::array({{{"text", "late"}, {"ms", 9000}}})}}}),
         5000,
         {{5000, 5000, "late"}}},
        {"timed: a segment without words or end runs to the length",
         Json::array({{{"startMs", 1000}, {"text", " no words "}}}),
         5000,
         {{1000, 5000, "no words"}}},
        {"timed: an end before the start gives a cue of no length",
         Json::array({{{"startMs", 3000}, {"endMs", 2000}, {"text", "back"}}}),
         5000,
         {{3000, 3000, "back"}}},
        {"timed: words close at the segment's end, and their text wins over the segment's",
         Json::array({{{"startMs", 0}, {"endMs", 1000}, {"text", "ignored"}, {"words", words({0, 200})}},
                      {{"startMs", 300}, {"endMs", 500}, {"words", Json::array({{{"text", "x"}, {"ms", 400}}})}}}),
         5000,
         {{0, 800, named(0, 1)}, {400, 500, "x"}}},
        {"untimed texts share the length by their lengths",
         Json::array({{{"text", "0123456789"}}, {{"text", "012345678901234567890123456789"}}}),
         8000,
         {{0, 2000, "0123456789"}, {2000, 8000, "012345678901234567890123456789"}}},
        {"other segments and word maps of the wrong shape are skipped",
         Json::array({"junk", 5,
                      {{"words", Json::array({{{"text", "ok"}, {"ms", 100}}, {{"text", 3}, {"ms", 200}},
                                              {{"text", "no time"}}, {{"text", " "}, {"ms", 300}},
                                              {{"text", "real"}, {"ms", 1.5}}, "word"})}}}),
         5000,
         {{100, 700, "ok"}}},
        {"empty segments give nothing", Json::array({{{"text", "  "}}, Json::object()}), 5000, {}},
        {"not a list gives nothing", Json{{"text", "hello"}}, 5000, {}},
    };
    for (const Case& c : cases) {
        const std::vector<TimedWords> cues = cuesFromSegments(c.segments, milliseconds(c.lengthMs));
        // The loop below indexes both lists with one counter, so a differing size must end the
        // test here; later rows are then not run.
        ASSERT_EQ(cues.size(), c.cues.size()) << c.name;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].start(), milliseconds(c.cues[i].startMs)) << c.name << " #" << i;
            EXPECT_EQ(cues[i].end(), milliseconds(c.cues[i].endMs)) << c.name << " #" << i;
            EXPECT_EQ(cues[i].text(), c.cues[i].text) << c.name << " #" << i;
        }
    }
}
