#pragma once
// The blocks a notes text reads into (NoteDoc): plain lines, check lists, spreadsheets and
// documents of page pictures. They exist only while a screen works on a note; the note itself
// keeps the text.
#include "notes/src/models/sheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace velto {

// One or more plain lines, joined by line feeds.
struct TextBlock {
    QString text{};
    bool operator==(const TextBlock&) const = default;
};

struct ListItem {
    QString text{};
    bool done = false;
    bool operator==(const ListItem&) const = default;
};

struct ListBlock {
    QList<ListItem> items{};
    QString title{};  // empty when the list has none
    bool operator==(const ListBlock&) const = default;
};

struct SheetBlock {
    Sheet sheet{};
    QString title{};  // empty when the sheet has none
    bool operator==(const SheetBlock&) const = default;
};

// A titled list of page pictures. A page string is one file reference, or for a signed page
// the signed picture's reference, "~" and the reference of the page before signing.
struct DocBlock {
    QString title{};
    QStringList pages{};

    // The reference of the picture to show: the part before the first "~".
    static QString shown(const QString& page);
    // The reference of the page before signing: the part after the first "~"; none for a page
    // that was never signed.
    static std::optional<QString> unsignedPage(const QString& page);
    // Every picture the page owns.
    static QStringList filesOf(const QString& page);

    bool operator==(const DocBlock&) const = default;
};

using NoteBlock = std::variant<TextBlock, ListBlock, SheetBlock, DocBlock>;

}  // namespace velto
