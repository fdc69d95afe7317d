#pragma once
// The member's notes: a card that tells where they are saved (with the way to save them to the
// account), one row per note with its title and a line of facts, and "New Document" with its
// four kinds. It follows the store and the account, and syncs when the app comes to the front.
#include "notes/src/models/note.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "ui/src/page_frame.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>
#include <utility>

class QVBoxLayout;

namespace velto {

class NotesList;

class NoteFiles;
class Notes;
class VeltoAccount;
class VeltoButton;

class NotesPage : public PageFrame {
    Q_OBJECT
public:
    static inline const QString pageTitle = QStringLiteral("Document Scanning, Signing, Editing, Lists and Spreadsheets");

    // Over the process's store, account and lifecycle.
    explicit NotesPage(QString description = {}, QWidget* parent = nullptr);
    NotesPage(Notes& notes, VeltoAccount& account, NoteFiles& files, AppLifecycle& lifecycle, QString description = {},
              QWidget* parent = nullptr);
    ~NotesPage() override;

    // The row's second line, as rich text (the sharer's name bold and coloured) and as plain text.
    struct Facts {
        QString rich;
        QString plain;
    };
    static Facts factsOf(const Note& note, const QDateTime& now);
    // "3:07 PM" on the day of `now`, else "Jan 5, 2024, 3:07 PM"; local times.
    static QString when(const QDateTime& edited, const QDateTime& now);

    // The new-note menu, then the editor on a new note of the chosen kind.
    QCoro::Task<> newNote();
    QCoro::Task<> deleteNote(Note note);
    QCoro::Task<> saveToAccount();
    QCoro::Task<> stopSaving();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void makeBar();
    QWidget* savingCard();
    // What the saving card shows, as a key: the card is made again when it changes.
    QString savingCardKey() const;
    QWidget* noteRow(const Note& note, const Facts& facts, QWidget* parent);
    void placeFloatingButton();

    Notes& notes_;
    VeltoAccount& account_;
    NoteFiles& files_;
    AppLifecycle& lifecycle_;
    AppLifecycle::ListenerHandle resumed_ = 0;
    QString description_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    NotesList* rows_ = nullptr;
    QWidget* savingCard_ = nullptr;
    QString savingKey_;
    QWidget* emptyIcon_ = nullptr;
    QWidget* emptyWords_ = nullptr;
    VeltoButton* floating_ = nullptr;
    std::optional<bool> barSyncs_;
    // What the column holds now: the saving card, and whether it shows the empty state.
    std::pair<QWidget*, bool> column_{nullptr, false};
};

}  // namespace velto
