#pragma once
// The rules behind a recording's card and its live words: the words' state as the card shows
// it, the clean-up of a rename answer, the sentence of a copy, and the cut of a long live text.
#include <QString>
#include <optional>

namespace velto {

struct RecordingWords {
    std::optional<QString> text{};  // none while there are no words yet
    bool busy = false;            // being written now
    int percent = 0;              // 0 when no figure is given
    bool failed = false;          // the last attempt failed
};

namespace recordingWords {

// The trimmed answer without \ / : * ? " < > |; none when nothing is left or it is `name`.
std::optional<QString> renamed(const QString& answer, const QString& name);
// Pieces of the trimmed text between runs of white space; 0 for only white space.
int wordCount(const QString& text);
// "1,234".
QString grouped(int count);
// "Copied the whole transcription: 3 words".
QString copiedSentence(const QString& text);
// Whether the words hold more than white space.
bool hasWords(const std::optional<QString>& text);
// The words as the live words show them: "…" and the last 240 code units of a longer text.
QString liveShown(const QString& words);

}  // namespace recordingWords

}  // namespace velto
