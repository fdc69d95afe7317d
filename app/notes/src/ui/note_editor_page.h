#pragma once
// The page on which one note is read and changed. The note's text becomes the edit list (one
// record per block, note_edits.h) and goes back into the store 400 ms after the last change.
// A change from another device is taken in while nothing waits to be kept: blocks that read
// the same keep their records and views, and a changed list keeps the rows of its lines that
// stay; a note deleted elsewhere closes it. Closing keeps what is pending and drops a new note left blank.
// The app bar tells who has the note and how it is saved; its ⚡ button offers the adding
// actions (a list, a spreadsheet, scanned pages) and the note's own (share, export as PDF,
// encrypt, delete or leave). The actions are in note_editor_actions.cpp; the blocks' views
// are note_block_views.h.
#include "notes/src/models/note.h"
#include "notes/src/ui/note_block_views.h"
#include "notes/src/ui/note_edits.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/page_frame.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class ElidedText;
class NoteFiles;
class Notes;
class VeltoIcon;
class VeltoTextHistory;

class NoteEditorPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds keepDelay{400};
    // The full-screen text holds at most this many characters.
    static constexpr int maxPlainLength = 500000;
    static constexpr int maxTitleLength = 200;
    static inline const QString lockText = QStringLiteral("Encrypted: only the devices it is for can read it");
    static inline const QString quickTooltip = QStringLiteral("Add a list, spreadsheet or scan; share, export and more");
    static inline const QString deletedElsewhere = QStringLiteral("This note was deleted on another device.");

    NoteEditorPage(QString id, std::optional<NoteKind> start, Notes& notes, NoteFiles& files, QWidget* parent = nullptr);
    ~NoteEditorPage() override;
    // Ends when the page has closed.
    static QCoro::Task<> open(QWidget* context, QString id, std::optional<NoteKind> start = std::nullopt);
    static QCoro::Task<> open(QWidget* context, QString id, std::optional<NoteKind> start, Notes& notes, NoteFiles& files);

    const QString& id() const { return id_; }
    // The notes text of the edit list.
    QString text() const { return textOf(edits_); }
    const Edits& edits() const { return edits_; }
    // Whether the member may change the note: an unknown id, an own note or the edit role.
    bool canEdit() const;
    // One text alone, shown full-screen.
    bool plain() const;
    bool gone() const { return gone_; }
    bool keepPending() const { return keep_.isActive(); }
    ValueNotifier<bool>& padSwitch() { return pad_; }

    // After every change on the page: keeps the note once nothing changed for keepDelay.
    void changed();
    // Writes the note now when its text changed.
    void keepNow();
    // Adds a block after the focused text (at the end without one), in place of a blank text
    // just before it, with a text to type in after it.
    void add(std::unique_ptr<Edit> edit);
    void addList();
    void addSheet();
    // Takes a block out, joining the texts around it.
    void remove(Edit* edit);
    // The document page on the record's document; a document left without pages goes.
    QCoro::Task<> openDoc(EditDoc* doc);
    // The line under the title: who shares the note and how it is saved.
    QString infoLine() const;
    // The ⚡ popup, and the actions in it.
    QCoro::Task<> quickActions();
    QCoro::Task<> confirmRemove(Edit* edit, QString what);
    QCoro::Task<> removeDoc(EditDoc* doc);
    QCoro::Task<> renameDoc(EditDoc* doc);
    QCoro::Task<> exportPdf();
    QCoro::Task<> encryption();
    QCoro::Task<> deleteNote();
    QCoro::Task<> share();

    // The view drawn for a record (tests press and type in it).
    QWidget* viewOf(const Edit* edit) const { return blocks_.viewOf(edit); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool canShare() const;
    QString savingWords() const;
    QWidget* titleRow();
    void build(const QString& text);
    // Takes in a text written elsewhere, keeping what reads the same.
    void takeIn(const QString& text);
    // Takes a list's title and lines from `from`, keeping the lines that read the same; the lines
    // that went are handed back, for their rows still use them.
    std::vector<std::unique_ptr<EditLine>> takeInList(EditList& into, EditList& from);
    void notesChanged();
    void layOut();
    void redraw();
    QCoro::Task<> begin(NoteKind kind);
    QCoro::Task<> scan();
    // Whether another note, or a document of this note other than `besides`, shows the picture.
    bool shownElsewhere(const QString& reference, const EditDoc* besides) const;

    QString id_;
    std::optional<NoteKind> start_;
    Notes& notes_;
    NoteFiles& files_;
    QString kept_;
    Edits edits_;
    Timer keep_;
    bool gone_ = false;
    bool begun_ = false;
    ValueNotifier<bool> pad_{false};
    VeltoTextHistory* history_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    NoteBlockViews blocks_;
    // The lock and the line under the title in the bar.
    VeltoIcon* lock_ = nullptr;
    ElidedText* info_ = nullptr;
    // Whether the views were made for one full-screen text.
    bool laidPlain_ = false;
};

}  // namespace velto
