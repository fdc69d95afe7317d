// What the note editor shows and offers, over note kinds (plain, blocks, own, shared to view,
// shared to edit): the info line and the lock, the ⚡ rows, the list card's filters and lines,
// the remove questions, document cards, the PDF export, the encryption questions, deleting and
// leaving, and the full-screen text with its touch pad.
#include "notes/src/ui/note_editor_page.h"

#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/document_page.h"
#include "notes_screen.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/text/velto_trackpad.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>

namespace velto {
namespace {

using testing_support::NotesScreen;

// The one member id that the memberName hook below calls "Ana"; any other id is "Ben".
constexpr qint64 kAna = 42;

QByteArray pagePicture() {
    QImage page(60, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

// Gives what the program wrote to standard output within 30 seconds. Its exit code is not looked
// at, so a failure shows as missing text.
QString runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct EditorScreens : NotesScreen {
    // Built from the preferences, folder and files of the base, which is made before this member
    // and destroyed after it, so the pointers handed over here stay good for as long as the notes
    // live.
    Notes notes{[this] {
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = QDir(dir.path()).filePath("velto_notes");
        // The address is a port of this machine on which these tests start no server, so what they
        // check rests on what is kept locally.
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
        // The same file store goes to the notes here and to each editor page in open(), so both
        // see the same pictures.
        setup.files = &files;
        return setup;
    }()};
    // Tests set Notes::hooks freely and do not put them back themselves. Declared after `notes`,
    // this is destroyed first, while the notes still live.
    ScopedRestore<Notes::Hooks> hooks{Notes::hooks};

    EditorScreens() {
        // The notes are loaded before a test makes its first one.
        waitForTask(notes.load());
        Notes::hooks.memberName = [](qint64 id) { return std::optional<QString>(id == kAna ? "Ana" : "Ben"); };
    }
    ~EditorScreens() override {
        // This body runs before `notes` is destroyed, and the pages hold the notes by reference.
        // So the pages are closed first, then the deferred work runs, and last the widgets waiting
        // for deletion are deleted, all while there are still notes to refer to.
        nav->popUntilFirst();
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SaveFileDialog::hooks.chooser = {};
        OpenFileDialog::hooks.severalChooser = {};
    }

    // An own note, shared with `members`, sealed when asked.
    QString own(const QString& text, QList<NoteMember> members = {}, bool sealed = false) {
        Note note = notes.create();
        NoteChanges changes;
        changes.text = text;
        changes.members = std::move(members);
        changes.sealed = sealed;
        // The note is kept under the id that create() gave it, which is how a test finds it again
        // with byId.
        notes.keep(note.copyWith(changes));
        return note.id;
    }
    // Ana's note, shared with the member in `role`.
    QString theirs(const QString& text, const QString& role) {
        Note note;
        // The id is made from the owner and the role, for example "nview" for a note shared to
        // view. Two notes in the same role would therefore share one id, and the later would take
        // the place of the earlier.
        note.id = Note::localId(kAna, "n" + role);
        note.text = text;
        note.owner = kAna;
        note.role = role;
        notes.keep(note);
        return note.id;
    }
    NoteEditorPage* open(const QString& id) {
        // Started without waiting for its end, since the page stays open for the test to work on.
        // When no page appears within the wait the result is null, which the tests assert on.
        startTask("test", NoteEditorPage::open(home, id, std::nullopt, notes, files));
        settle([&] { return shown<NoteEditorPage>() != nullptr; });
        return shown<NoteEditorPage>();
    }
    // Used between the cases of a loop. The old page must be gone and its widgets deleted, or the
    // next open() could find the page of the case before. A quick actions popup left open goes
    // with it.
    void closeAll() {
        nav->popUntilFirst();
        settle([&] { return shown<NoteEditorPage>() == nullptr; });
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The ⚡ popup's action labels in order, and their tooltips; the popup is left open.
    std::vector<std::pair<QString, QString>> quickRows(NoteEditorPage* page) {
        startTask("test", page->quickActions());
        settle([&] { return shown<VeltoQuickActionButton>() != nullptr; });
        std::vector<std::pair<QString, QString>> rows;
        // Buttons come in the order they were added, so a test can compare the whole list of
        // labels with the order on the screen. An action without a tooltip gives an empty text.
        for (VeltoQuickActionButton* button : window.findChildren<VeltoQuickActionButton*>())
            if (button->isVisible()) rows.emplace_back(button->action().label, button->action().tooltip.value_or(""));
        return rows;
    }
    QStringList labels(const std::vector<std::pair<QString, QString>>& rows) {
        QStringList names;
        for (const auto& row : rows) names.append(row.first);
        return names;
    }
    // Waits for the button first, as a question may still be on its way when a test answers it.
    // False when the button does not come or cannot be clicked.
    bool answer(const QString& button) {
        if (!settle([&] { return probe.find(button, QAccessible::Button) != nullptr; })) return false;
        return probe.click(button, QAccessible::Button);
    }
    // One letter for each block, in order: w for words, l for a list, s for a sheet and d for what
    // is none of these, a document. The note from blocks() reads "wlws", so one comparison covers
    // both the kinds and their order.
    static QString shape(const NoteEditorPage& page) {
        QString kinds;
        for (const auto& edit : page.edits()) {
            if (dynamic_cast<EditWords*>(edit.get())) kinds += "w";
            else if (dynamic_cast<EditList*>(edit.get())) kinds += "l";
            else if (dynamic_cast<EditSheet*>(edit.get())) kinds += "s";
            else kinds += "d";
        }
        return kinds;
    }
};

// A text, a list, a text and a sheet (made when asked: a sheet's text needs what start-up made).
QString blocks() {
    return NoteDoc::write(
        {TextBlock{"Intro"}, ListBlock{{{"Milk", false}}, ""}, TextBlock{"Sums"}, SheetBlock{Sheet({{"1", "2"}, {"3", "4"}}), ""}});
}

TEST_F(EditorScreens, TheInfoLineAndTheLockTellWhoHasTheNote) {
    struct Case {
        const char* name;
        std::function<QString()> make;
        QString info;
        bool lock;
    };
    // Each note is made by a function called inside the loop, right before it is opened, so the
    // cases do not find each other's notes ready made.
    const std::vector<Case> cases = {
        {"plain, own", [&] { return own("Words"); }, "Kept on this device", false},
        {"blocks, shared with one", [&] { return own(blocks(), {{7, "view"}}); }, "Shared with 1 \u00b7 Kept on this device", false},
        {"sealed", [&] { return own("Secret", {}, true); }, "Kept on this device", true},
        {"shared to view", [&] { return theirs("Look", "view"); }, "Shared by Ana \u00b7 View only", false},
        {"shared to edit", [&] { return theirs("Change", "edit"); }, "Shared by Ana \u00b7 Can edit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorPage* page = open(c.make());
        ASSERT_TRUE(page);
        // Checked twice: what the page works out, and that the same words are on the screen.
        EXPECT_EQ(page->infoLine(), c.info);
        EXPECT_TRUE(probe.shows(c.info));
        // The lock goes with sealing alone. Sharing does not bring it, whether the note is the
        // member's own or Ana's.
        EXPECT_EQ(probe.find(NoteEditorPage::lockText) != nullptr, c.lock);
        QWidget* quick = probe.widget(NoteEditorPage::quickTooltip, QAccessible::Button);
        ASSERT_TRUE(quick);
        // Opened with the keyboard rather than a click, so the button must take the focus and
        // answer to Space.
        quick->setFocus();
        QTest::keyClick(quick, Qt::Key_Space);
        EXPECT_TRUE(settle([&] { return shown<VeltoQuickActionButton>() != nullptr; })) << "Space opens the quick actions";
        closeAll();
    }
}

TEST_F(EditorScreens, TheQuickActionsOfferWhatEachKindAllows) {
    // These three rows come first wherever the note may be changed, and are missing from a note
    // shared to view.
    const QStringList adding = {"Add a list", "Add a spreadsheet", "Scan / sign"};
    struct Case {
        const char* name;
        std::function<QString()> make;
        bool sharing;
        QStringList rows;
        QString shareTip;
    };
    const std::vector<Case> cases = {
        {"plain, own, no sharing here", [&] { return own("Words"); }, false,
         adding + QStringList{"Export PDF", "Encrypt", "Delete"}, ""},
        {"own, shared with one, sealed", [&] { return own(blocks(), {{7, "edit"}}, true); }, true,
         adding + QStringList{"Share", "Export PDF", "Stop encrypting", "Delete"}, "Shared with 1 person"},
        {"own, shared with two", [&] { return own("Words", {{7, "edit"}, {8, "view"}}); }, true,
         adding + QStringList{"Share", "Export PDF", "Encrypt", "Delete"}, "Shared with 2 people"},
        {"own, shared with none", [&] { return own("Words"); }, true,
         adding + QStringList{"Share", "Export PDF", "Encrypt", "Delete"}, "With other Velto members, to view or to edit"},
        {"shared to edit", [&] { return theirs("Change", "edit"); }, true, adding + QStringList{"Export PDF", "Leave"}, ""},
        {"shared to view", [&] { return theirs("Look", "view"); }, true, {"Export PDF", "Leave"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both hooks are set for each case, before the page is opened, so that nothing stays from
        // the case before.
        Notes::hooks.alwaysToAccount = c.sharing;
        // With no way to pick a member there is no Share row, even on an own note; an empty
        // function stands for that. With one, Share is still missing from Ana's notes. The picker
        // is not called here, so its answer of no member does not matter.
        Notes::hooks.pickMember = c.sharing ? [](QWidget*) -> QCoro::Task<std::optional<PickedMember>> { co_return std::nullopt; }
                                            : std::function<QCoro::Task<std::optional<PickedMember>>(QWidget*)>();
        NoteEditorPage* page = open(c.make());
        ASSERT_TRUE(page);
        const auto rows = quickRows(page);
        EXPECT_EQ(labels(rows), c.rows);
        for (const auto& [label, tip] : rows) {
            // Only the tooltip of Share is compared. It counts people, "1 person" but "2 people",
            // and says what sharing is for when there are none. In the cases without the row the
            // expected tooltip goes unread.
            if (label == "Share") {
                EXPECT_EQ(tip, c.shareTip);
            }
        }
        closeAll();
    }
}

TEST_F(EditorScreens, ListFiltersCaptionsAndLinesFollowTheTicks) {
    // Both lines begin ticked, so Checked holds 2 and Unchecked none. The counts are part of each
    // filter's name, which means that a filter has to be looked for under the count it has at that
    // moment.
    const QString id = own(NoteDoc::write({ListBlock{{{"Milk", true}, {"Bread", true}}, ""}}));
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    EXPECT_TRUE(probe.find("All 2"));
    EXPECT_TRUE(probe.find("Checked 2"));
    ASSERT_TRUE(probe.click("Unchecked 0"));
    ASSERT_TRUE(settle([&] { return probe.shows("All done."); }));
    // Unticking under "Checked" until nothing is ticked.
    ASSERT_TRUE(probe.click("Checked 2"));
    for (const QString& line : {QStringLiteral("Milk"), QStringLiteral("Bread")}) {
        // A line leaves the Checked view when its tick goes, so the first click leaves one line to
        // look for and the second leaves none.
        ASSERT_TRUE(settle([&] { return probe.find(line, QAccessible::CheckBox) != nullptr; }));
        ASSERT_TRUE(probe.click(line, QAccessible::CheckBox));
    }
    ASSERT_TRUE(settle([&] { return probe.shows("Nothing is ticked yet."); }));
    // "Add a line" under "Checked" shows every line again, the new one focused.
    ASSERT_TRUE(probe.click("Add a line", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return probe.find("All 3") != nullptr; }));
    ASSERT_TRUE(settle([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().isEmpty());
    // Edits are written after a delay. The test moves its own clock past it, and the note then
    // holds the new line as well, empty and unticked.
    time.advance(NoteEditorPage::keepDelay);
    EXPECT_EQ(notes.byId(id)->text, NoteDoc::write({ListBlock{{{"Milk", false}, {"Bread", false}, {"", false}}, ""}}));

    // Removing every line removes the list, with no question.
    for (int left = 3; left > 0; --left) {
        // With three lines the captions go "All 2", then "All 1". Waiting for each makes sure that
        // the next click meets the list as it is after the removal. After the last line there is
        // no caption left to wait for.
        ASSERT_TRUE(settle([&] { return probe.find("Remove this line", QAccessible::Button) != nullptr; }));
        ASSERT_TRUE(probe.click("Remove this line", QAccessible::Button));
        if (left > 1) {
            ASSERT_TRUE(settle([&] { return probe.find("All " + QString::number(left - 1)) != nullptr; }));
        }
    }
    // A note does not stay without blocks: when its only list goes, an empty text takes its place.
    ASSERT_TRUE(settle([&] { return shape(*page) == "w"; }));
    EXPECT_FALSE(probe.shows("Remove this list?"));
}

TEST_F(EditorScreens, TheNextActionUnderCheckedSwitchesToAll) {
    const QString id = own(NoteDoc::write({ListBlock{{{"Milk", true}}, "Shop"}}));
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Checked 1"));
    // The page owns its blocks; this pointer is good as long as the list stays in the note.
    auto* list = dynamic_cast<EditList*>(page->edits()[0].get());
    ASSERT_TRUE(settle([&] { return list->show == ListShow::done; }));
    QLineEdit* milk = nullptr;
    // The title "Shop" may have a field of its own, so the line's field is told by its text.
    for (QLineEdit* field : page->viewOf(list)->findChildren<QLineEdit*>())
        if (field->text() == "Milk") milk = field;
    ASSERT_TRUE(milk);
    milk->setFocus();
    QTest::keyClick(milk, Qt::Key_Return);
    // A new line begins unticked and would be hidden under Checked, so the filter goes to All in
    // the same step, with no wait needed. The line added makes two.
    EXPECT_EQ(list->show, ListShow::all);
    EXPECT_EQ(list->lines.size(), 2u);
}

TEST_F(EditorScreens, RemoveQuestionsTakeTheBlockOutOnlyOnYes) {
    for (const auto& [what, confirm] : {std::pair<QString, bool>{"spreadsheet", false}, {"spreadsheet", true}, {"list", true}}) {
        SCOPED_TRACE((what + (confirm ? " yes" : " no")).toStdString());
        NoteEditorPage* page = open(own(blocks()));
        ASSERT_TRUE(page);
        ASSERT_EQ(shape(*page), "wlws");
        // In "wlws" the list is at 1 and the spreadsheet at 3.
        Edit* block = page->edits()[what == "list" ? 1 : 3].get();
        if (what == "list") {
            // The list is removed through its button on the card; the spreadsheet's question is
            // started directly on the page. Both lead to the same question.
            ASSERT_TRUE(probe.click("Remove list", QAccessible::Button));
        } else {
            startTask("test", page->confirmRemove(block, what));
        }
        ASSERT_TRUE(settle([&] { return probe.shows("Remove this " + what + "?"); }));
        ASSERT_TRUE(answer(confirm ? "Remove" : "Cancel"));
        settle([&] { return !probe.shows("Remove this " + what + "?"); });
        // Without the list, the texts on either side of it meet and become one: "wlws" gives "ws",
        // not "wws". The spreadsheet stands last, so nothing joins and "wlw" is left. After Cancel
        // all four blocks are still there.
        EXPECT_EQ(shape(*page), QString(confirm ? (what == "list" ? "ws" : "wlw") : "wlws"));
        closeAll();
    }
}

TEST_F(EditorScreens, DocumentCardsRenameRemoveAndOpenReadOnlyWhenViewOnly) {
    const QString picture = add(pagePicture());
    // Both notes below are made from this text and so name the same stored picture, which matters
    // when the second note lets its document go.
    const QString text = NoteDoc::write({TextBlock{"Lease"}, DocBlock{"Contract", {picture}}});
    const QString theirId = theirs(text, "view");
    ASSERT_TRUE(open(theirId));
    // The card's words follow the role: signing is not offered on a note shared to view, and
    // neither is renaming.
    EXPECT_TRUE(probe.shows("1 page \u00b7 tap to view or share"));
    EXPECT_FALSE(probe.find("Rename this document", QAccessible::Button));
    ASSERT_TRUE(probe.click("Contract, 1 page", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return probe.shows("Shared with you to view: share or save it as a PDF."); }));
    closeAll();

    const QString id = own(text);
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    EXPECT_TRUE(probe.shows("1 page \u00b7 tap to view, sign or share"));
    ASSERT_TRUE(probe.click("Rename this document", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return probe.shows("Rename this document"); }));
    QLineEdit* field = nullptr;
    // The field opens with the present title in it. That also tells it from another line field
    // that might be showing.
    ASSERT_TRUE(settle([&] { return (field = shown<QLineEdit>()) != nullptr && field->text() == "Contract"; }));
    // Everything is selected so that typing replaces the old title. The spaces typed around the
    // new one are not kept.
    field->selectAll();
    QTest::keyClicks(field, "  Lease 2026  ");
    ASSERT_TRUE(answer("Save"));
    ASSERT_TRUE(settle([&] { return notes.byId(id)->text.contains("Lease 2026"); }));
    EXPECT_EQ(notes.byId(id)->text, NoteDoc::write({TextBlock{"Lease"}, DocBlock{"Lease 2026", {picture}}}));

    ASSERT_TRUE(probe.click("Remove this document", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return probe.shows("Its pages are removed from this note."); }));
    ASSERT_TRUE(answer("Remove"));
    ASSERT_TRUE(settle([&] { return shape(*page) == "w"; }));
    // With the document gone a single text is left, and the note is plain text again instead of
    // the form that NoteDoc writes for blocks.
    EXPECT_EQ(notes.byId(id)->text, "Lease");
    // Ana's note still shows the picture.
    EXPECT_TRUE(bytesOf(picture));
}

TEST_F(EditorScreens, APictureAConflictCopyStillShowsStaysUntilTheCopyLetsItGoToo) {
    const QString first = add(pagePicture());
    const QString second = add(pagePicture());
    const QString text = NoteDoc::write({TextBlock{"Lease"}, DocBlock{"Contract", {first, second}}});
    const QString note = own(text);
    // Two notes with the same text, and so with the same two picture references: this is the state
    // the test needs, whichever way a copy came about.
    const QString copy = own(text);
    // The first part of a reference is the id, under which the file lies in the folder and in the
    // lists of sent and gone files.
    const auto idOf = [](const QString& reference) { return NoteFiles::parse(reference).first; };
    // Both pictures are on the service as the member's own.
    prefs.setText(NoteFiles::sentKey, QString::fromUtf8(json::dump(Json{{idOf(first).toStdString(), "1"},
                                                                          {idOf(second).toStdString(), "1"}})));
    // Looks at the disk itself, not at what the file store says it has.
    const auto kept = [&](const QString& reference) {
        return QFile::exists(QDir(dir.path()).filePath("notes_files/" + idOf(reference)));
    };
    // Files to be deleted on the service wait in this list. When nothing has been put there yet,
    // the missing text counts as an empty list.
    const auto goingOnTheService = [&](const QString& reference) {
        return prefs.getText(NoteFiles::goneKey).value_or("").contains(idOf(reference));
    };

    // The second page goes from the note: the copy still shows its picture.
    NoteEditorPage* page = open(note);
    ASSERT_TRUE(page);
    startTask("test", page->openDoc(dynamic_cast<EditDoc*>(page->edits()[1].get())));
    ASSERT_TRUE(settle([&] { return shown<DocumentPage>() != nullptr; }));
    // Index 1 is the second page of the document.
    startTask("test", shown<DocumentPage>()->pageMenu(1));
    VeltoMenuTile* remove = nullptr;
    // The search runs inside the wait, since the sheet with its rows appears some time after the
    // menu was asked for.
    ASSERT_TRUE(settle([&] {
        for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == "Remove this page") remove = tile;
        return remove != nullptr;
    }));
    remove->choose();
    ASSERT_TRUE(settle([&] { return shown<DocumentPage>()->now().pages.size() == 1; }));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return notes.byId(note)->text == NoteDoc::write({TextBlock{"Lease"}, DocBlock{"Contract", {first}}}); }));
    // The page is out of this note, yet the copy still names its picture. So the file stays, and
    // it is not listed for deletion on the service either.
    EXPECT_TRUE(kept(second));
    EXPECT_FALSE(goingOnTheService(second));
    closeAll();

    // The copy lets its whole document go: the picture only it showed goes, the other stays.
    page = open(copy);
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Remove this document", QAccessible::Button));
    ASSERT_TRUE(answer("Remove"));
    ASSERT_TRUE(settle([&] { return notes.byId(copy)->text == "Lease"; }));
    // Now neither note names the second picture, so it goes here and is listed for the service.
    // The first is still in the note opened before, so it stays in both places.
    EXPECT_FALSE(kept(second));
    EXPECT_TRUE(goingOnTheService(second));
    EXPECT_TRUE(kept(first));
    EXPECT_FALSE(goingOnTheService(first));
}

TEST_F(EditorScreens, ExportPdfSavedThroughTheChooserReadsBack) {
    const QString target = dir.filePath("exported.pdf");
    QString suggested;
    SaveFileDialog::hooks.chooser = [&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        co_return target;
    };
    // The third cell is a formula, 2 × 3. The first text, and not the sheet's title "Sums", gives
    // both the file name "Budget.pdf" and the title inside the PDF.
    const QString id = own(NoteDoc::write({TextBlock{"Budget"}, SheetBlock{Sheet({{"2", "3", "=A1*B1"}}), "Sums"}}));
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    startTask("test", page->exportPdf());
    ASSERT_TRUE(settle([&] { return probe.shows("Export as PDF"); }));
    ASSERT_TRUE(settle([&] { return probe.find("Save") != nullptr; }));
    for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
        if (tile->isVisible() && tile->item().title == "Save") tile->choose();
    ASSERT_TRUE(settle([&] { return NotificationBar::showing("Saved."); }, std::chrono::seconds(20)));
    EXPECT_EQ(suggested, "Budget.pdf");
    // execute gives a negative number when qpdf cannot be started, so a machine without it fails
    // here too.
    EXPECT_EQ(QProcess::execute("qpdf", {"--check", target}), 0);
    const QString info = runProgram("pdfinfo", {target});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Budget"))) << info.toStdString();
    // No cell holds a 6 as typed, so finding one in the PDF's text shows that the formula was
    // worked out.
    EXPECT_TRUE(runProgram("pdftotext", {target, "-"}).contains("6"));
}

TEST_F(EditorScreens, TheEncryptionQuestionsSayWhoCanRead) {
    struct Case {
        const char* name;
        QList<NoteMember> members;
        bool sealed;
        bool toAccount;
        QString title;
        QString words;
        QString confirm;
        QString banner;
    };
    // The words change with three things: whether the note is sealed, whether it is shared, and
    // whether it goes to the account. Without an account the question adds that the note goes
    // there after logging in; with members it names the people who can read it.
    const std::vector<Case> cases = {
        {"alone, device only", {}, false, false, "Encrypt this note?",
         "It is locked before it leaves this device, so only your own devices can read it. The server keeps no title for "
         "it. It goes to your account once you log in to save there.",
         "Encrypt", "This note is now encrypted."},
        {"shared, to the account", {{7, "view"}}, false, true, "Encrypt this note?",
         "It is locked before it leaves this device, so only your own devices and those of the people you shared it with "
         "can read it. The server keeps no title for it.",
         "Encrypt", "This note is now encrypted."},
        {"sealed", {}, true, true, "Stop encrypting this note?", "It is kept on the server as plain text again.",
         "Stop encrypting", "Encryption is off."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes::hooks.alwaysToAccount = c.toAccount;
        const QString id = own("Words", c.members, c.sealed);
        NoteEditorPage* page = open(id);
        ASSERT_TRUE(page);
        startTask("test", page->encryption());
        ASSERT_TRUE(settle([&] { return probe.shows(c.title); }));
        EXPECT_TRUE(probe.shows(c.words));
        ASSERT_TRUE(answer(c.confirm));
        ASSERT_TRUE(settle([&] { return NotificationBar::showing(c.banner); }));
        // Agreeing turns the state over, in the kept note and in the lock on the page, so the same
        // two checks serve for encrypting and for stopping.
        EXPECT_EQ(notes.byId(id)->sealed, !c.sealed);
        EXPECT_EQ(probe.find(NoteEditorPage::lockText) != nullptr, !c.sealed);
        closeAll();
    }
}

TEST_F(EditorScreens, DeleteAndLeaveAskThenCloseThePage) {
    struct Case {
        const char* name;
        std::function<QString()> make;
        bool toAccount;
        QString title;
        QString words;
        QString confirm;
    };
    // The words tell who loses the note: the account and the other devices, those it was shared
    // with, or the member alone when leaving Ana's. A note that is on this device only gets the
    // bare question.
    const std::vector<Case> cases = {
        {"shared with some", [&] { return own("Words", {{7, "view"}}); }, true, "Delete this note?",
         "It is deleted from your account and your other devices, and from everyone you shared it with.", "Delete"},
        {"to the account", [&] { return own("Words"); }, true, "Delete this note?",
         "It is deleted from your account and your other devices too.", "Delete"},
        {"device only", [&] { return own("Words"); }, false, "Delete this note?", "", "Delete"},
        {"another's", [&] { return theirs("Theirs", "edit"); }, false, "Leave this note?",
         "It goes from your notes. Ana keeps it, and can share it with you again.", "Leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes::hooks.alwaysToAccount = c.toAccount;
        const QString id = c.make();
        NoteEditorPage* page = open(id);
        ASSERT_TRUE(page);
        // A change waiting to be kept is never written after the deletion.
        auto* words = dynamic_cast<EditWords*>(page->edits()[0].get());
        // Leaves an edit that is not written yet at the moment the deletion is asked for.
        words->text.setText("typed just now");
        startTask("test", page->deleteNote());
        ASSERT_TRUE(settle([&] { return probe.shows(c.title); }));
        // An empty text stands for a question without further words; nothing is checked for it.
        if (!c.words.isEmpty()) {
            EXPECT_TRUE(probe.shows(c.words));
        }
        ASSERT_TRUE(answer(c.confirm));
        ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() == nullptr; }));
        // Looked up only after time has moved on, as a write still waiting would bring the note
        // back later and not at once.
        time.advance(std::chrono::seconds(1));
        EXPECT_FALSE(notes.byId(id));
        closeAll();
    }
}

TEST_F(EditorScreens, TheTouchPadWidensTheCaretEditsWithUndoAndGivesTheKeysBack) {
    const QString id = own("Hello");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    auto* field = page->viewOf(page->edits()[0].get())->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), "Write a note");
    // The caret's usual width, to compare with: it is 4 while the pad is in use and 2 again after
    // it.
    EXPECT_EQ(field->cursorWidth(), 2);
    ASSERT_TRUE(probe.click("Touch pad", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return shown<VeltoTrackpad>() != nullptr; }));
    EXPECT_TRUE(page->padSwitch().value());
    EXPECT_EQ(field->cursorWidth(), 4);
    // The field's own context menu is off while the pad drives the caret.
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(probe.find("Undo", QAccessible::Button));
    EXPECT_TRUE(probe.find("Redo", QAccessible::Button));
    // The pad types into the field; its Undo takes that back and Redo does it again.
    auto* words = dynamic_cast<EditWords*>(page->edits()[0].get());
    ASSERT_TRUE(probe.click("Space", QAccessible::Button));
    ASSERT_EQ(words->text.text(), "Hello ");
    ASSERT_TRUE(settle([&] { return probe.find("Undo", QAccessible::Button) != nullptr; }));
    // The clicks are not asserted on themselves: a click that did nothing shows in the text,
    // "Hello" without the space or "Hello " with it.
    probe.click("Undo", QAccessible::Button);
    EXPECT_EQ(words->text.text(), "Hello");
    probe.click("Redo", QAccessible::Button);
    EXPECT_EQ(words->text.text(), "Hello ");
    // What the pad typed is kept like any other edit, after the same delay.
    time.advance(NoteEditorPage::keepDelay);
    EXPECT_EQ(notes.byId(id)->text, "Hello ");

    ASSERT_TRUE(probe.click("Keyboard", QAccessible::Button));
    // The switch alone is not enough: the field must also have the focus back, or the keys would
    // go nowhere.
    ASSERT_TRUE(settle([&] { return !page->padSwitch().value() && QApplication::focusWidget() == field; }));
    EXPECT_EQ(field->cursorWidth(), 2);
}

TEST_F(EditorScreens, APastePastTheLimitIsCutToFitAndTheBannerSaysSo) {
    // Short lines, so that laying the text out stays quick.
    const QString id = own(QString("aaaaaaaaa\n").repeated(NoteEditorPage::maxPlainLength / 10 - 1) + "aaaaaaa");
    // The text has 49,999 lines of 10 characters and 7 more, 499,997 in all, so there is room for
    // three.
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    auto* field = page->viewOf(page->edits()[0].get())->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(field);
    QTextCursor end = field->textCursor();
    // The paste goes in at the caret, so the caret is moved to the end, where the cut can be read
    // off the last characters.
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    QApplication::clipboard()->setText("bcdefg");
    field->paste();
    // Of "bcdefg" the first three fit: the last "a" and "bcd" make the ending "abcd", and "efg" is
    // dropped. The note is filled up to the limit; the paste is not refused as a whole.
    EXPECT_EQ(field->toPlainText().size(), NoteEditorPage::maxPlainLength);
    EXPECT_TRUE(field->toPlainText().endsWith("abcd"));
    EXPECT_TRUE(NotificationBar::showing("A note holds at most 500,000 characters: the rest was left out."));
}

TEST_F(EditorScreens, ACancelledScanAddsNothingAndADocumentRemovedOnItsPageGoes) {
    // No list at all stands for a chooser that was cancelled.
    OpenFileDialog::hooks.severalChooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QStringList>> {
        co_return std::nullopt;
    };
    const QString id = own("Papers");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    // Called to open the popup; the rows it gives are not needed here.
    quickRows(page);
    ASSERT_TRUE(probe.click("Pages from the camera, to keep, sign and share as a PDF", QAccessible::Button));
    settle([&] { return shown<VeltoQuickActionButton>() == nullptr; });
    time.advance(std::chrono::seconds(1));
    // Cancelling must not leave an empty document card behind, nor split the text.
    EXPECT_EQ(shape(*page), "w");
    EXPECT_EQ(notes.byId(id)->text, "Papers");
    closeAll();

    // Back from the document page without changes nothing is written; after its last page
    // was removed there, the card goes.
    const QString picture = add(pagePicture());
    const QString docId = own(NoteDoc::write({TextBlock{"Lease"}, DocBlock{"Contract", {picture}}}));
    page = open(docId);
    ASSERT_TRUE(page);
    auto* doc = dynamic_cast<EditDoc*>(page->edits()[1].get());
    ASSERT_TRUE(doc);
    const QString before = notes.byId(docId)->text;
    startTask("test", page->openDoc(doc));
    ASSERT_TRUE(settle([&] { return shown<DocumentPage>() != nullptr; }));
    // Closed without a result, which stands for a visit that changed nothing.
    Navigator::close(shown<DocumentPage>());
    ASSERT_TRUE(settle([&] { return shown<DocumentPage>() == nullptr; }));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(notes.byId(docId)->text, before);
    EXPECT_EQ(shape(*page), "wd");
    // The same block can be opened again because the first visit left the page's blocks as they
    // were.
    startTask("test", page->openDoc(doc));
    ASSERT_TRUE(settle([&] { return shown<DocumentPage>() != nullptr; }));
    // A block without pages is how the document page says that the document is to go. The editor
    // takes the card out, and with one text left the note is plain text again.
    Navigator::close(shown<DocumentPage>(), QVariant::fromValue(DocBlock{"Contract", {}}));
    ASSERT_TRUE(settle([&] { return shape(*page) == "w"; }));
    EXPECT_EQ(notes.byId(docId)->text, "Lease");
}

}  // namespace
}  // namespace velto
