#pragma once
// The texts of the notes, one file per note in a folder of their own, so that keeping one note
// rewrites that note's file alone: a note may hold half a million characters, and the notes
// index is small. Each file is named by the note's key ("velto_notes.text." and the local id,
// percent-encoded so that no id can name a path outside the folder) and written through
// "<name>.tmp" and a rename, so a crash leaves the old text whole.
#include <QString>
#include <optional>

namespace velto {

class NoteTexts {
public:
    explicit NoteTexts(QString folder);

    const QString& folder() const { return folder_; }
    // The file that holds the text of the note `localId`.
    QString pathOf(const QString& localId) const;

    // The text, the empty text when there is none, or none when the file cannot be read.
    std::optional<QString> read(const QString& localId) const;
    // False when the folder or the file could not be written.
    bool write(const QString& localId, const QString& text) const;
    // True when the file is gone afterwards.
    bool remove(const QString& localId) const;

private:
    QString folder_;
};

}  // namespace velto
