/*
 * Turns a note's text into editable records and back: NoteDoc parses the text into blocks, each
 * record copies one block, and block() rebuilds it for writing.
 */
#include "notes/src/ui/note_edits.h"

#include "notes/src/models/note_doc.h"

namespace velto {

EditList::EditList(const ListBlock& list) : title(list.title) {
    for (const ListItem& item : list.items) lines.push_back(std::make_unique<EditLine>(item));
}

NoteBlock EditList::block() const {
    ListBlock list{{}, title.text()};
    // Lines the page currently hides are written too, since the show filter is not consulted here.
    for (const auto& line : lines) list.items.append(ListItem{line->text.text(), line->done});
    return list;
}

Edits editsOf(const QString& text) {
    Edits edits;
    for (const NoteBlock& block : NoteDoc::read(text)) {
        if (const auto* words = std::get_if<TextBlock>(&block)) edits.push_back(std::make_unique<EditWords>(words->text));
        else if (const auto* list = std::get_if<ListBlock>(&block)) edits.push_back(std::make_unique<EditList>(*list));
        else if (const auto* sheet = std::get_if<SheetBlock>(&block)) edits.push_back(std::make_unique<EditSheet>(*sheet));
        else if (const auto* doc = std::get_if<DocBlock>(&block)) edits.push_back(std::make_unique<EditDoc>(*doc));
    }
    // Keeps the result from being empty: textOf then hands NoteDoc one empty TextBlock instead of
    // no blocks.
    if (edits.empty()) edits.push_back(std::make_unique<EditWords>());
    return edits;
}

QString textOf(const Edits& edits) {
    QList<NoteBlock> blocks;
    blocks.reserve(qsizetype(edits.size()));
    for (const auto& edit : edits) blocks.append(edit->block());
    return NoteDoc::write(blocks);
}

}  // namespace velto
