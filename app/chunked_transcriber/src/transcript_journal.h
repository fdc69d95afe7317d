#pragma once
// Keeps, per recording file, the pieces already transcribed, so that a long transcription that
// stopped goes on from the first missing piece. A journal belongs to one exact version of a
// file: its name comes from the file's absolute path, size and modified time, so a file that
// is changed, moved or rewritten gets a new, empty journal. The chunked transcriber is its
// only user. Files live in "transcripts" in the support folder, one JSON file per recording.
#include "media/src/timed_words.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace velto {

class TranscriptJournal {
public:
    using Cues = std::vector<TimedWords>;

    // The journal of the recording at `path`; none when the file does not exist or its journal
    // cannot be read (one debug line says why).
    static std::optional<TranscriptJournal> open(const QString& path);

    // "<absolute path>|<size>|<modified ms>": what names a recording's journal.
    static QString identityOf(const QString& path);
    // The identity's 64-bit FNV-1a hash in 16 hexadecimal digits, then ".json".
    static QString fileNameOf(const QString& identity);
    // "<start ms>-<length ms>".
    static QString pieceKey(std::chrono::milliseconds from, std::chrono::milliseconds length);

    const std::map<QString, Cues>& pieces() const { return pieces_; }
    const Cues* piece(std::chrono::milliseconds from, std::chrono::milliseconds length) const;

    // Both keep memory right even when the file cannot be written or removed (a debug line
    // then says why), so the running transcription still skips a piece it put.
    void put(std::chrono::milliseconds from, std::chrono::milliseconds length, Cues words);
    void clear();

    QString filePath() const { return filePath_; }

private:
    TranscriptJournal(QString filePath, std::map<QString, Cues> pieces);
    static std::map<QString, Cues> parse(const QByteArray& text);
    void save() const;

    QString filePath_;
    std::map<QString, Cues> pieces_;
};

}  // namespace velto
