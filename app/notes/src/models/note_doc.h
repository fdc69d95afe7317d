#pragma once
// Reads a notes text into blocks and writes blocks back into a text. The format is a line
// format: "- [ ] item" lines (under an optional "[[list:title]]"), "```sheet title" fenced
// rows of tab-separated cells up to a "```" line, "[[document:title|page,page]]" lines, and
// plain lines. Any text reads; writing cleans what the format cannot hold. The editor, the
// sheet editor, the document page, the PDF export and the notes page go through it.
#include "notes/src/models/note_blocks.h"

#include <QList>
#include <QSet>
#include <QString>

namespace velto {

struct NoteCounts {
    int lists = 0;
    int sheets = 0;
    bool operator==(const NoteCounts&) const = default;
};

class NoteDoc {
public:
    static QList<NoteBlock> read(const QString& text);
    static QString write(const QList<NoteBlock>& blocks);
    static NoteCounts count(const QString& text);
    // Every file reference of every page of every document in the text.
    static QSet<QString> files(const QString& text);
};

}  // namespace velto
