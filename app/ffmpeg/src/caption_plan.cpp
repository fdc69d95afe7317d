/*
 * Turns timed cues into entries relative to a start, cuts a length into one-minute parts and
 * writes the picture list for one part. captionPictureList walks the entries with a single cursor,
 * so it needs them sorted and relative to the part, which usableCaptions and entriesOfPart provide
 * in that order. No state is kept between calls; files come into play only through the
 * `pictureFor` callback.
 */
#include "ffmpeg/src/caption_plan.h"

#include "ffmpeg/src/ffmpeg_operations.h"

#include <algorithm>
#include <numeric>

namespace velto {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

std::vector<CaptionEntry> captionEntriesInRange(const QList<TimedWords>& cues, microseconds from,
                                                std::optional<microseconds> to) {
    std::vector<CaptionEntry> entries;
    for (const TimedWords& cue : cues) {
        // Clips the cue to the range: with from = 10 s, a cue of 8–12 s becomes 0–2 s.
        const microseconds start = std::max(cue.start(), from);
        const microseconds end = to && *to < cue.end() ? *to : cue.end();
        if (start >= end || cue.text().trimmed().isEmpty()) continue;
        // Casting drops fractions of a millisecond, so a very short cue can end up with equal
        // start and end (1000–1400 µs gives 1–1 ms); usableCaptions removes such entries.
        entries.push_back({duration_cast<milliseconds>(start - from), duration_cast<milliseconds>(end - from), cue.text()});
    }
    return entries;
}

std::vector<CaptionEntry> usableCaptions(std::vector<CaptionEntry> entries) {
    std::erase_if(entries, [](const CaptionEntry& e) { return e.text.trimmed().isEmpty() || e.end <= e.start; });
    // Stable, so entries with the same start keep their given order, and the earlier one wins in
    // the picture list.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return entries;
}

std::vector<CaptionPart> captionParts(milliseconds total) {
    std::vector<CaptionPart> parts;
    // The last part may be shorter: 150 s gives 0–60, 60–120 and 120–150 s. A total of zero gives
    // no parts.
    for (milliseconds start{0}; start < total; start += captionPartLength)
        parts.push_back({start, std::min(start + captionPartLength, total)});
    return parts;
}

std::vector<CaptionEntry> entriesOfPart(const std::vector<CaptionEntry>& entries, const CaptionPart& part) {
    std::vector<CaptionEntry> inPart;
    for (const CaptionEntry& entry : entries) {
        // An entry that only touches a border is not in the part. One of 50–70 s appears twice, as
        // 50–60 s in the first part and 0–10 s in the second.
        if (entry.end <= part.start || entry.start >= part.end) continue;
        inPart.push_back({std::max(entry.start, part.start) - part.start, std::min(entry.end, part.end) - part.start,
                          entry.text});
    }
    return inPart;
}

QString concatFileEntry(const QString& path) {
    QString escaped = path;
    // Closes the quote, adds an escaped apostrophe and opens the quote again.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("file '") + escaped + QLatin1Char('\'');
}

QString captionPictureList(const std::vector<CaptionEntry>& entries, const QString& blankPicture,
                           const std::function<QString(int, const QString&)>& pictureFor) {
    QStringList lines;
    auto add = [&](const QString& picture, std::optional<milliseconds> duration) {
        lines << concatFileEntry(picture);
        if (duration) lines << QStringLiteral("duration ") + secondsText(*duration);
    };
    milliseconds cursor{0};
    for (int j = 0; j < int(entries.size()); ++j) {
        const CaptionEntry& entry = entries[size_t(j)];
        // Captions never overlap in the list: after one of 0–5 s, another of 3–8 s is shown only
        // from 5 to 8 s.
        const milliseconds shownFrom = std::max(entry.start, cursor);
        if (shownFrom >= entry.end) continue;  // an earlier caption covers it all
        // The list has durations but no start times, so each gap needs a blank picture to keep
        // later captions on time.
        if (cursor < shownFrom) add(blankPicture, shownFrom - cursor);
        add(pictureFor(j, entry.text), entry.end - shownFrom);
        cursor = entry.end;
    }
    add(blankPicture, milliseconds(1000));
    add(blankPicture, std::nullopt);  // the concat demuxer ignores the last entry's duration
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString captionStatus(int part, int parts, const std::vector<milliseconds>& timings) {
    if (parts == 1) return QStringLiteral("Adding captions");
    QString status = QStringLiteral("Adding captions: minute %1 of %2").arg(part + 1).arg(parts);
    if (timings.empty()) return status;
    const size_t counted = std::min<size_t>(timings.size(), 3);
    // Averages up to the last three parts, so the estimate follows the current speed. Timings of
    // 30, 40 and 50 s with 7 parts left give 280 s, which reads "about 5 min left".
    const milliseconds sum = std::accumulate(timings.end() - qsizetype(counted), timings.end(), milliseconds(0));
    const double average = double(sum.count()) / double(counted);
    const qint64 minutes = qint64(average * (parts - part) / 60'000.0);
    return status + (minutes >= 1 ? QStringLiteral(" · about %1 min left").arg(minutes + 1)
                                  : QStringLiteral(" · about a minute left"));
}

QString captionKeyText(const QString& path, qint64 size, qint64 modifiedMillis, int stripTop,
                       const std::vector<CaptionEntry>& sortedEntries) {
    QStringList items{path, QString::number(size), QString::number(modifiedMillis), QString::number(stripTop),
                      QString::number(captionPartLength.count())};
    // The text is filled in last, so a "%1" inside a caption is not taken for a placeholder.
    for (const CaptionEntry& entry : sortedEntries)
        items << QStringLiteral("%1-%2-%3").arg(entry.start.count()).arg(entry.end.count()).arg(entry.text);
    return items.join(QLatin1Char('|'));
}

}  // namespace velto
