/*
 * Cuts a list of recognised segments into caption cues. One integer "startMs" anywhere in the list
 * sends the whole list through timedCues; otherwise untimedCues handles it. Both pass words to a
 * CueWriter, which holds one open group and turns it into a cue when the next word breaks a limit
 * or the caller closes it. The caller has to close the last group before taking cues(), or its
 * words are lost.
 */
#include "device_transcriber/src/device_cues.h"

#include "platform/src/json.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

using std::chrono::milliseconds;

// A cue breaks before a word that comes after a pause, after nine words, or too long after
// the cue's first word.
constexpr qint64 longestPauseMs = 700;
constexpr int mostWords = 9;
constexpr qint64 longestCueMs = 3500;
// How long the last word of a group is taken to last.
constexpr qint64 lastWordMs = 600;

struct Word {
    qint64 ms = 0;
    QString text;
};

// An entry without a text or an integer "ms", or with a blank text, is skipped. An empty result
// makes timedCues use the segment's own text.
std::vector<Word> wordsOf(const Json& segment) {
    std::vector<Word> words;
    const std::optional<Json> list = json::list(segment, "words");
    if (!list) return words;
    for (const Json& item : *list) {
        const std::optional<QString> text = json::optionalText(item, "text");
        const std::optional<qint64> ms = json::integer(item, "ms");
        if (!text || !ms) continue;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty()) words.push_back({*ms, trimmed});
    }
    return words;
}

class CueWriter {
public:
    explicit CueWriter(qint64 lengthMs) : lengthMs_(lengthMs) {}

    void add(const Word& word) {
        // Times are word starts, so a gap includes the earlier word's own length. With words 450
        // ms apart the ninth starts at 3600, past 3500, and the group closes there with eight
        // words.
        if (!group_.empty() && (word.ms - group_.back().ms > longestPauseMs || int(group_.size()) >= mostWords ||
                                word.ms - group_.front().ms > longestCueMs))
            close(word.ms);
        group_.push_back(word);
    }
    bool hasGroup() const { return !group_.empty(); }
    // Needs an open group: back() on an empty vector is undefined. Callers add a word or ask
    // hasGroup first.
    qint64 lastWordTime() const { return group_.back().ms; }

    void close(qint64 closingMs) {
        if (group_.empty()) return;
        const qint64 start = group_.front().ms;
        QStringList texts;
        for (const Word& word : group_) texts.append(word.text);
        cue(start, std::max(closingMs, start), texts.join(QLatin1Char(' ')));
        group_.clear();
    }

    void cue(qint64 startMs, qint64 endMs, const QString& text) {
        cues_.emplace_back(clamped(startMs), clamped(endMs), text);
    }

    std::vector<TimedWords> cues() { return std::move(cues_); }

private:
    // std::clamp needs a length of zero or more.
    milliseconds clamped(qint64 ms) const { return milliseconds(std::clamp<qint64>(ms, 0, lengthMs_)); }

    qint64 lengthMs_;
    std::vector<Word> group_;
    std::vector<TimedWords> cues_;
};

std::vector<TimedWords> timedCues(const Json& segments, qint64 lengthMs) {
    CueWriter writer(lengthMs);
    for (const Json& segment : segments) {
        if (!segment.is_object()) continue;
        const qint64 start = json::integerOr(segment, "startMs", 0);
        const qint64 end = json::integerOr(segment, "endMs", lengthMs);
        const std::vector<Word> words = wordsOf(segment);
        if (!words.empty()) {
            for (const Word& word : words) writer.add(word);
            // Closing here keeps groups from running across timed segments. Words at 0 and 200 in
            // a segment ending at 1000 close at min(800, 1000) = 800.
            writer.close(std::min(writer.lastWordTime() + lastWordMs, end));
            continue;
        }
        const QString text = json::text(segment, "text").trimmed();
        if (!text.isEmpty()) writer.cue(start, std::max(start, end), text);
    }
    return writer.cues();
}

// Segments without times: words grouped across segments, or else the length shared between
// the texts by their lengths.
std::vector<TimedWords> untimedCues(const Json& segments, qint64 lengthMs) {
    CueWriter writer(lengthMs);
    QStringList texts;
    for (const Json& segment : segments) {
        if (!segment.is_object()) continue;
        for (const Word& word : wordsOf(segment)) writer.add(word);
        const QString text = json::text(segment, "text").trimmed();
        if (!text.isEmpty()) texts.append(text);
    }
    if (writer.hasGroup()) {
        writer.close(writer.lastWordTime() + lastWordMs);
        return writer.cues();
    }
    qint64 total = 0;
    for (const QString& text : texts) total += text.size();
    if (total == 0) return {};
    qint64 sum = 0;
    for (const QString& text : texts) {
        // Two texts of equal length over 5 ms both round 2.5 up to 3, and the sum reaches 6; cue()
        // clamps the last end back to 5.
        const qint64 share = std::llround(double(lengthMs) * double(text.size()) / double(total));
        writer.cue(sum, sum + share, text);
        sum += share;
    }
    return writer.cues();
}

}  // namespace

std::vector<TimedWords> cuesFromSegments(const Json& segments, milliseconds length) {
    if (!segments.is_array()) return {};
    const bool timed = std::any_of(segments.begin(), segments.end(), [](const Json& segment) {
        return segment.is_object() && json::integer(segment, "startMs").has_value();
    });
    return timed ? timedCues(segments, length.count()) : untimedCues(segments, length.count());
}

}  // namespace velto
