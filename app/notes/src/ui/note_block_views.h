#pragma once
// The views that draw a note's blocks on its editor page: the full-screen text, a text among
// blocks, a list with its filter chips and line rows, a spreadsheet and a document's card. Each
// view is kept per record while the record stays, so a change from elsewhere that leaves a
// block as it was keeps its view, and a list keeps the rows of its lines that stay.
#include "notes/src/ui/note_edits.h"

#include <QHash>
#include <QPointer>

class QWidget;

namespace velto {

class NoteEditorPage;
class NoteFiles;
class TextController;
class VeltoTextHistory;

class NoteBlockViews {
public:
    // Views go into `column`; their edits are told to `page`, which also guards their tasks.
    NoteBlockViews(NoteEditorPage& page, NoteFiles& files, VeltoTextHistory& history, QWidget* column);

    QWidget* viewOf(const Edit* edit) const { return views_.value(edit); }
    // The record's view, made now when it has none; `plain` draws a text full-screen.
    QWidget* viewFor(Edit* edit, bool plain);
    // Takes a record's view away, for a record that stays and is drawn anew.
    void drop(const Edit* edit);
    // Frees a record that left the list, once its view is gone.
    void retire(std::unique_ptr<Edit> edit);
    // Deletes every view at once, before their records go.
    void clear();
    // The list's counts, caption and rows again, after its lines changed.
    void refill(EditList* list);
    void focusFirstLine(EditList* list);

private:
    QWidget* make(Edit* edit, bool plain);
    QWidget* wordsView(EditWords* words);
    QWidget* listView(EditList* list);
    // The filter counts, the caption and the rows of the lines shown, made for new lines only.
    void fillList(QWidget* view, EditList* list);
    // Focuses the line's field at the next turn, once its row is there.
    void focusLater(EditList* list, EditLine* line);
    QWidget* lineRow(EditList* list, EditLine* line);
    QWidget* sheetView(EditSheet* sheet);
    QWidget* docView(EditDoc* doc);
    QWidget* plainView(EditWords* words);
    QWidget* titleField(TextController& controller, const QString& hint, QWidget* parent);

    NoteEditorPage& page_;
    NoteFiles& files_;
    VeltoTextHistory& history_;
    QWidget* column_;
    QHash<const Edit*, QPointer<QWidget>> views_;
};

}  // namespace velto
