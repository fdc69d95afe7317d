#pragma once
// The arithmetic of caption burning, apart from the files and runs: which captions take part,
// how a video is cut into one-minute parts, which captions fall into a part, the picture list
// that shows them, the status line with its time estimate, and the key of the work folder.
#include "media/src/timed_words.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct CaptionEntry {
    std::chrono::milliseconds start;
    std::chrono::milliseconds end;
    QString text;
    bool operator==(const CaptionEntry&) const = default;
};

struct CaptionPart {
    std::chrono::milliseconds start;
    std::chrono::milliseconds end;
    bool operator==(const CaptionPart&) const = default;
};

inline constexpr std::chrono::milliseconds captionPartLength{60'000};

// The cues that fall within from..to, moved to start at `from`; blank or empty ones dropped.
std::vector<CaptionEntry> captionEntriesInRange(const QList<TimedWords>& cues, std::chrono::microseconds from,
                                                std::optional<std::chrono::microseconds> to);
// Entries with text that end after they start, sorted by start.
std::vector<CaptionEntry> usableCaptions(std::vector<CaptionEntry> entries);

std::vector<CaptionPart> captionParts(std::chrono::milliseconds total);
// The entries shown in `part`, clipped to it and made relative to its start.
std::vector<CaptionEntry> entriesOfPart(const std::vector<CaptionEntry>& entries, const CaptionPart& part);

// One line of FFmpeg's concat list naming `path`, apostrophes escaped.
QString concatFileEntry(const QString& path);
// The picture list of a part's entries (sorted, relative to the part). `pictureFor(j, text)`
// writes entry j's picture and gives its path.
QString captionPictureList(const std::vector<CaptionEntry>& entries, const QString& blankPicture,
                           const std::function<QString(int, const QString&)>& pictureFor);

// "Adding captions", or "Adding captions: minute i+1 of n" with the estimate of what is left.
QString captionStatus(int part, int parts, const std::vector<std::chrono::milliseconds>& timings);

QString captionKeyText(const QString& path, qint64 size, qint64 modifiedMillis, int stripTop,
                       const std::vector<CaptionEntry>& sortedEntries);

}  // namespace velto
