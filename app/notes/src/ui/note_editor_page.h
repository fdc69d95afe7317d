#pragma once
// The page on which one note is read and changed. The note's text becomes the edit list (one
// record per block, note_edits.h) and goes back into the store 400 ms after the last change.
// A change from another device rebuilds the page while nothing waits to be kept; a note
// deleted elsewhere closes it. Closing keeps what is pending and drops a new note left blank.
#include "notes/src/models/note.h"
#include "notes/src/ui/note_edits.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/page_frame.h"

#include <QHash>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class NoteFiles;
class Notes;
class VeltoTextHistory;

class NoteEditorPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds keepDelay{400};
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
    // The view drawn for a record (tests press and type in it).
    QWidget* viewOf(const Edit* edit) const { return views_.value(edit); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build(const QString& text);
    void notesChanged();
    void layOut();
    void redraw();
    // Takes a record's view away, for a record that stays and is drawn anew.
    void dropView(const Edit* edit);
    // Frees a record that left the list, once its view is gone.
    void retire(std::unique_ptr<Edit> edit);
    QWidget* makeView(Edit* edit);
    QWidget* wordsView(EditWords* words);
    QWidget* listView(EditList* list);
    QWidget* sheetView(EditSheet* sheet);
    QWidget* docView(EditDoc* doc);
    void focusFirstLine(EditList* list);
    QCoro::Task<> begin(NoteKind kind);
    QCoro::Task<> scan();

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
    QHash<const Edit*, QPointer<QWidget>> views_;
};

}  // namespace velto
