#pragma once
// The edit list of the note editor: one record per block of the note, each holding what the
// member changes on the page (text controllers, a tick per list line, the current grid, the
// document). A notes text reads into records and the records write back into a text; records
// leaving the list are freed with everything they hold.
#include "notes/src/models/note_blocks.h"
#include "toolkit/src/text_controller.h"

#include <memory>
#include <vector>

namespace velto {

class Edit {
public:
    virtual ~Edit() = default;
    virtual NoteBlock block() const = 0;
};

class EditWords : public Edit {
public:
    explicit EditWords(const QString& words = {}) : text(words) {}
    NoteBlock block() const override { return TextBlock{text.text()}; }
    TextController text;
};

// A list's lines on the page: all of them, the open ones or the ticked ones. Never written.
enum class ListShow { all, open, done };

struct EditLine {
    explicit EditLine(const ListItem& item) : text(item.text), done(item.done) {}
    TextController text;
    bool done = false;
};

class EditList : public Edit {
public:
    explicit EditList(const ListBlock& list);
    NoteBlock block() const override;
    bool shows(const EditLine& line) const { return show == ListShow::all || line.done == (show == ListShow::done); }

    std::vector<std::unique_ptr<EditLine>> lines;
    TextController title;
    ListShow show = ListShow::all;
};

class EditSheet : public Edit {
public:
    explicit EditSheet(const SheetBlock& block) : sheet(block.sheet), title(block.title) {}
    NoteBlock block() const override { return SheetBlock{sheet, title.text()}; }
    Sheet sheet;
    TextController title;
};

class EditDoc : public Edit {
public:
    explicit EditDoc(DocBlock block) : doc(std::move(block)) {}
    NoteBlock block() const override { return doc; }
    DocBlock doc;
};

using Edits = std::vector<std::unique_ptr<Edit>>;

// The records of a notes text; one empty text for a text without blocks.
Edits editsOf(const QString& text);
// The notes text of the records, in order.
QString textOf(const Edits& edits);

}  // namespace velto
