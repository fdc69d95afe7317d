/*
 * GoogleTest finds these PrintTo overloads through the namespace of the argument, so the one for
 * QString has to be global and the one for NoteBlock has to stay in velto.
 */
#pragma once
// Shown by GoogleTest as readable text rather than as bytes.
#include "notes/src/models/note_blocks.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velto {

// A list prints as List("Shop": [x]"milk" [ ]"bread") and a sheet as Sheet("Costs": {a|b} {c|d}).
// A block of a kind not named here would print nothing, so a new kind needs its own branch.
inline void PrintTo(const NoteBlock& block, std::ostream* out) {
    if (auto text = std::get_if<TextBlock>(&block)) {
        *out << "Text(\"" << text->text.toStdString() << "\")";
    } else if (auto list = std::get_if<ListBlock>(&block)) {
        *out << "List(\"" << list->title.toStdString() << "\":";
        for (const ListItem& item : list->items) *out << " [" << (item.done ? 'x' : ' ') << "]\"" << item.text.toStdString() << '"';
        *out << ')';
    } else if (auto sheet = std::get_if<SheetBlock>(&block)) {
        *out << "Sheet(\"" << sheet->title.toStdString() << "\":";
        for (const QStringList& row : sheet->sheet.cells()) *out << " {" << row.join("|").toStdString() << '}';
        *out << ')';
    } else if (auto doc = std::get_if<DocBlock>(&block)) {
        *out << "Doc(\"" << doc->title.toStdString() << "\": " << doc->pages.join(",").toStdString() << ')';
    }
}

}  // namespace velto
