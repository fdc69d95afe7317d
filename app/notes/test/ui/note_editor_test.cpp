// The note editor over a notes store of its own on virtual time: the 400 ms keep, adding and
// removing blocks, changes from elsewhere, a deletion elsewhere, closing, and each start kind.
#include "notes/src/ui/note_editor_page.h"

#include "notes/src/models/note_doc.h"
#include "notes/src/services/notes.h"
#include "notes_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace velto {
namespace {

using testing_support::NotesScreen;

// Opens a real note editor page over a notes store built afresh for each test, with time moved by
// hand. A test stores a text with made(), shows it with open(), then edits the page's records or
// writes to the store as another device would. Advancing the clock lets a waiting keep run, after
// which stored(), writes and shape() tell what reached the store and what the page holds. Pages
// must be closed and their deferred deletion delivered before the store goes, which close() and
// the destructor both see to.
struct NoteEditorScreen : NotesScreen {
    // The lambda runs at once and reads prefs, dir and files through this, which works because
    // base class members are constructed before this one.
    Notes notes{[this] {
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = QDir(dir.path()).filePath("velto_notes");
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
        setup.files = &files;
        return setup;
    }()};
    // Counts the store's change notices, whoever caused them, so a test's own notes.write() adds
    // to it as much as the page's keep does.
    int writes = 0;

    NoteEditorScreen() {
        // Loading finishes before the counter is connected, so notices raised by the load are not
        // counted.
        waitForTask(notes.load());
        QObject::connect(&notes, &Listenable::changed, &window, [this] { ++writes; });
    }
    // The pages close while the store they write to is still here.
    ~NoteEditorScreen() override {
        // This has to happen in the destructor body, since notes is destroyed right after it.
        // Objects given to deleteLater() go only when their DeferredDelete event is delivered, and
        // no event loop runs here to do that.
        nav->popUntilFirst();
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The counter is reset last, so creating and filling the note do not count and a test starts
    // from zero.
    QString made(const QString& text) {
        const QString id = notes.create().id;
        notes.write(id, text);
        writes = 0;
        return id;
    }
    // Returns null if the page has not appeared by the end of the wait, so callers assert on the
    // result. The pointer must not be used after close().
    NoteEditorPage* open(const QString& id, std::optional<NoteKind> start = std::nullopt) {
        startTask("test", NoteEditorPage::open(home, id, start, notes, files));
        settle([&] { return shown<NoteEditorPage>() != nullptr; });
        return shown<NoteEditorPage>();
    }
    // Returns only after the deferred work and the page's deletion have run, so what closing
    // writes can be read from the store straight away.
    void close() {
        Navigator::close(shown<NoteEditorPage>());
        settle([&] { return shown<NoteEditorPage>() == nullptr; });
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The marker keeps a note that is missing apart from one whose text is empty.
    QString stored(const QString& id) const {
        const std::optional<Note> note = notes.byId(id);
        return note ? note->text : QStringLiteral("<none>");
    }
    // The kinds of the records in order: w(ords), l(ist), s(heet), d(ocument).
    static QString shape(const NoteEditorPage& page) {
        QString kinds;
        for (const auto& edit : page.edits()) {
            // A capital W is a text with words in it and a small w an empty one, so "Wlw" reads as
            // a filled text, a list and an empty text.
            if (auto* words = dynamic_cast<EditWords*>(edit.get())) kinds += words->text.text().isEmpty() ? "w" : "W";
            else if (dynamic_cast<EditList*>(edit.get())) kinds += "l";
            else if (dynamic_cast<EditSheet*>(edit.get())) kinds += "s";
            else kinds += "d";
        }
        return kinds;
    }
    // Null when the record is not a text. The index is not checked, so it must lie within edits().
    static EditWords* wordsAt(NoteEditorPage& page, size_t index) { return dynamic_cast<EditWords*>(page.edits()[index].get()); }
};

TEST_F(NoteEditorScreen, SteadyTypingWritesOnceAfterTheLastKeyAndAnUnchangedTextNever) {
    const QString id = made("Start");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    EditWords* words = wordsAt(*page, 0);
    // Keys fall at 0, 300 and 600 ms and the loop ends at 900. A delay counted from the first key
    // would have written at 400; counted from the last one it ends at 1000, so the store still
    // holds "Start" at 999 and changes with the final millisecond.
    for (const QString typed : {"Start.", "Start. A", "Start. An"}) {
        words->text.edit(TextValue{typed, TextSelection::collapsed(int(typed.size()))});
        time.advance(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored(id), "Start");
    time.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(stored(id), "Start");
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(stored(id), "Start. An");
    EXPECT_EQ(writes, 1);
    // Typed and typed back: the keep finds the same text and writes nothing.
    words->text.edit(TextValue{"Start. Anx", {}});
    words->text.edit(TextValue{"Start. An", {}});
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(page->keepPending());
}

TEST_F(NoteEditorScreen, AddingABlockGoesAfterTheFocusedTextAndLeavesATextBelow) {
    struct Case {
        const char* name;
        QString text;
        int focused;  // the record whose field holds the focus; -1 for none
        QString shape;
    };
    // Read into records this gives 0 One, 1 list, 2 Two, 3 sheet, 4 Three, which is what the
    // focused indexes below refer to.
    const QString three = NoteDoc::write({TextBlock{"One"}, ListBlock{{{"x", false}}, ""}, TextBlock{"Two"},
                                          SheetBlock{Sheet::blank(), ""}, TextBlock{"Three"}});
    // Adding to "WlWsW" with record 2 focused puts "lw" behind Two, giving "WlWlwsW"; without
    // focus the pair goes to the end. In an empty note the list leaves no blank text above it, so
    // the result is "lw" and not "wlw".
    const std::vector<Case> cases = {
        {"an empty note", "", 0, "lw"},
        {"the second of three texts", three, 2, "WlWlwsW"},
        {"no focus", three, -1, "WlWsWlw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorPage* page = open(made(c.text));
        ASSERT_TRUE(page);
        if (c.focused >= 0) {
            // The wait matters because focus may arrive only after events are handled, and
            // addList() picks its place by the focus.
            QWidget* view = page->viewOf(page->edits()[size_t(c.focused)].get());
            view->setFocus();
            ASSERT_TRUE(settle([&] { return QApplication::focusWidget() == view; }));
        } else if (QApplication::focusWidget()) {
            // Whatever took the focus on opening would otherwise decide where the list goes.
            QApplication::focusWidget()->clearFocus();
        }
        page->addList();
        EXPECT_EQ(shape(*page), c.shape);
        close();
    }
}

TEST_F(NoteEditorScreen, RemovingABlockJoinsTheTextsAroundIt) {
    struct Case {
        const char* name;
        QList<NoteBlock> blocks;
        bool addSheet;  // a sheet added on the page, with the empty text it brings below
        // Index into the records as they stand after addSheet has been applied.
        size_t removed;
        QString shape;
        QString first;
    };
    // Two filled texts join with a line break between them. In the second case the page is "Wsw"
    // before the removal, and the empty text adds no break, leaving just "One". Removing the sole
    // block still leaves one empty text to type in.
    const std::vector<Case> cases = {
        {"between two texts", {TextBlock{"One"}, ListBlock{{{"x", false}}, ""}, TextBlock{"Two"}}, false, 1, "W", "One\nTwo"},
        {"between a text and an empty one", {TextBlock{"One"}}, true, 1, "W", "One"},
        {"the only block", {ListBlock{{{"x", false}}, "Only"}}, false, 0, "w", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorPage* page = open(made(NoteDoc::write(c.blocks)));
        ASSERT_TRUE(page);
        if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
        if (c.addSheet) page->addSheet();
        page->remove(page->edits()[c.removed].get());
        EXPECT_EQ(shape(*page), c.shape);
        EXPECT_EQ(wordsAt(*page, 0)->text.text(), c.first);
        close();
    }
}

TEST_F(NoteEditorScreen, AChangeFromElsewhereRebuildsOnlyWhileNothingWaitsToBeKept) {
    const QString id = made("Mine");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    // Idle: the other device's words replace the page.
    notes.write(id, "Theirs");
    // The record is looked up again after each change, because a rebuild may replace the one held
    // before.
    EXPECT_EQ(wordsAt(*page, 0)->text.text(), "Theirs");
    // Typing: the page keeps its words and writes them over the store's when the keep runs.
    wordsAt(*page, 0)->text.edit(TextValue{"Theirs and mine", {}});
    notes.write(id, "Theirs again");
    EXPECT_EQ(wordsAt(*page, 0)->text.text(), "Theirs and mine");
    // The keep writes the whole text of the page, so "Theirs again" is lost: the last writer wins.
    time.advance(NoteEditorPage::keepDelay);
    EXPECT_EQ(stored(id), "Theirs and mine");
}

TEST_F(NoteEditorScreen, TextTypedInALineAndItsFocusOutlastAChangeElsewhereToAnotherRow) {
    // With no arguments beyond false this is the list the note starts with; each case changes one
    // thing about the note around the line being typed in.
    const auto list = [](bool breadTicked, QList<ListItem> more = {}) {
        ListBlock shop{{{"Milk and eggs", false}, {"Bread", breadTicked}}, "Shop"};
        shop.items.append(more);
        return shop;
    };
    struct Case {
        const char* name;
        QString theirs;
        QString shown;  // what then shows of their change
    };
    const std::vector<Case> cases = {
        {"another line ticked", NoteDoc::write({TextBlock{"Before"}, list(true), TextBlock{"After"}}), "Checked 1"},
        {"a line added", NoteDoc::write({TextBlock{"Before"}, list(false, {{"Jam", false}}), TextBlock{"After"}}), "Jam"},
        {"the title rewritten",
         NoteDoc::write({TextBlock{"Before"}, ListBlock{{{"Milk and eggs", false}, {"Bread", false}}, "Shopping"}, TextBlock{"After"}}),
         "Shopping"},
        {"the text below rewritten", NoteDoc::write({TextBlock{"Before"}, list(false), TextBlock{"After, and more"}}),
         "After, and more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = made(NoteDoc::write({TextBlock{"Before"}, list(false), TextBlock{"After"}}));
        NoteEditorPage* page = open(id);
        ASSERT_TRUE(page);
        // The addresses of the record and of its field are held to prove later that both were
        // kept, not replaced by equal ones.
        const Edit* shop = page->edits()[1].get();
        QLineEdit* milk = nullptr;
        for (QLineEdit* field : page->viewOf(shop)->findChildren<QLineEdit*>())
            if (field->text() == "Milk and eggs") milk = field;
        ASSERT_TRUE(milk);
        milk->setFocus();
        // setText() alone does not count as user editing in Qt, so the rest is typed with key
        // events. The line ends as it began.
        milk->setText("Milk");
        QTest::keyClicks(milk, " and eggs");
        // The keep has to run before their change comes in, since a page with words still waiting
        // holds on to its own text.
        time.advance(NoteEditorPage::keepDelay);
        ASSERT_EQ(stored(id), NoteDoc::write({TextBlock{"Before"}, list(false), TextBlock{"After"}}));

        notes.write(id, c.theirs);
        EXPECT_EQ(page->text(), c.theirs);
        // The same record object must remain, as the field with the cursor hangs on it; a new one
        // would lose the focus in the middle of typing.
        ASSERT_EQ(page->edits()[1].get(), shop);
        EXPECT_TRUE(page->viewOf(shop)->findChildren<QLineEdit*>().contains(milk));
        EXPECT_EQ(QApplication::focusWidget(), milk);
        EXPECT_EQ(milk->text(), "Milk and eggs");
        // A view made anew shows at the next turn.
        EXPECT_TRUE(settle([&] { return probe.find(c.shown) || probe.shows(c.shown); }));
        // Nothing of the member's waits to be written back.
        EXPECT_FALSE(page->keepPending());
        close();
    }
}

TEST_F(NoteEditorScreen, TheQuickActionsButtonKeepsTheFocusWhileTheNoteIsKeptAndChangedElsewhere) {
    const QString id = made("Start");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    // QPointer turns null when the widget is deleted, so a rebuilt bar is noticed without touching
    // a dead button.
    QPointer<QWidget> quick = probe.widget(NoteEditorPage::quickTooltip, QAccessible::Button);
    ASSERT_TRUE(quick);
    quick->setFocus();
    ASSERT_TRUE(settle([&] { return quick->hasFocus(); }));
    // The button has to outlast two things: the page's own keep, and then a change from elsewhere
    // that does replace the text.
    wordsAt(*page, 0)->text.edit(TextValue{"Start and more", {}});
    time.advance(NoteEditorPage::keepDelay);
    EXPECT_EQ(stored(id), "Start and more");
    notes.write(id, "Theirs");
    EXPECT_EQ(wordsAt(*page, 0)->text.text(), "Theirs");
    EXPECT_TRUE(quick) << "the bar was not made again";
    EXPECT_TRUE(quick && quick->hasFocus());
}

TEST_F(NoteEditorScreen, ANoteDeletedElsewhereClosesOnceAndNothingIsWrittenAfter) {
    NotificationBar::log("(mark)");
    const QString id = made("Soon gone");
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    // Leaves a keep waiting at the moment of deletion; if it still ran, it could bring the note
    // back.
    wordsAt(*page, 0)->text.edit(TextValue{"Typed", {}});
    notes.deleteNote(id);
    EXPECT_TRUE(page->gone());
    EXPECT_EQ(NotificationBar::lastLoggedText(), NoteEditorPage::deletedElsewhere);
    // The mark covers the first message, so a second notice during or after closing would show up
    // in the last check.
    NotificationBar::log("(mark)");
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() == nullptr; }));
    // Goes well past the keep delay, giving the waiting keep every chance to run before the store
    // is checked.
    time.advance(std::chrono::seconds(1));
    Deferred::drain();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notes.byId(id));
    EXPECT_EQ(NotificationBar::lastLoggedText(), "(mark)");
}

TEST_F(NoteEditorScreen, AnUnknownIdOpensAsOneEmptyTextAndClosesAtTheNextNotice) {
    NoteEditorPage* page = open("nosuchnote0000000000");
    ASSERT_TRUE(page);
    EXPECT_EQ(shape(*page), "w");
    EXPECT_TRUE(page->canEdit());
    // Creating an unrelated note raises a change notice. Only then does the page look for its own
    // id, fail to find it and count itself gone.
    made("another");
    EXPECT_TRUE(page->gone());
}

TEST_F(NoteEditorScreen, ClosingUntouchedWritesOnlyWhatReadsBackDifferently) {
    struct Case {
        const char* name;
        QString text;
        QString after;
    };
    // The second expectation is made by a round trip through NoteDoc, so it follows whatever form
    // the writer gives a ticked line. Closing must then write once, while the first text costs no
    // write at all.
    const std::vector<Case> cases = {
        {"a text that reads back the same", "Words\n- [ ] milk", "Words\n- [ ] milk"},
        {"a text that is written differently", "- [X] milk", NoteDoc::write(NoteDoc::read("- [X] milk"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = made(c.text);
        open(id);
        close();
        EXPECT_EQ(stored(id), c.after);
        EXPECT_EQ(writes, c.text == c.after ? 0 : 1);
    }
}

TEST_F(NoteEditorScreen, EachStartKindBeginsTheNoteAndABlankNewNoteIsDropped) {
    struct Case {
        NoteKind kind;
        QString shape;
    };
    for (const Case& c : std::vector<Case>{{NoteKind::list, "lw"}, {NoteKind::sheet, "sw"}, {NoteKind::text, "w"}}) {
        SCOPED_TRACE(c.shape.toStdString());
        // Without a fresh mark, the hint logged for the previous kind would end the wait below too
        // early.
        NotificationBar::log("(mark)");
        const QString id = notes.create().id;
        NoteEditorPage* page = open(id, c.kind);
        // The hint marks that the start kind has been applied, so the shape is read only after
        // this.
        ASSERT_TRUE(settle([&] { return NotificationBar::lastLoggedText().startsWith("Hint"); }));
        EXPECT_EQ(shape(*page), c.shape);
        close();
        // The list and the sheet were kept when they were added; a text note left blank goes.
        EXPECT_EQ(notes.byId(id).has_value(), c.kind != NoteKind::text);
    }
}

TEST_F(NoteEditorScreen, ListLinesAreTickedAndFilteredOnThePage) {
    const QString id = made(NoteDoc::write({ListBlock{{{"Milk", false}, {"Bread", true}}, "Shop"}}));
    NoteEditorPage* page = open(id);
    ASSERT_TRUE(page);
    QWidget* view = page->viewOf(page->edits()[0].get());
    QCheckBox* milk = nullptr;
    // Each tick box carries the text of its line as its accessible name, which is how the right
    // one is found.
    for (QCheckBox* tick : view->findChildren<QCheckBox*>())
        if (tick->accessibleName() == "Milk") milk = tick;
    ASSERT_TRUE(milk);
    milk->click();
    time.advance(NoteEditorPage::keepDelay);
    EXPECT_EQ(stored(id), NoteDoc::write({ListBlock{{{"Milk", true}, {"Bread", true}}, "Shop"}}));
    // Both lines are ticked now, so the count of unchecked ones drops to 0. The label may be
    // refreshed a turn later, hence the wait.
    ASSERT_TRUE(settle([&] { return probe.find("Unchecked 0") != nullptr; }));
    ASSERT_TRUE(probe.click("Unchecked 0"));
    // The view is fetched again because filtering may have made a new one. With no unchecked line
    // left, it holds no tick boxes.
    view = page->viewOf(page->edits()[0].get());
    EXPECT_TRUE(view->findChildren<QCheckBox*>().isEmpty());
    // The filter is the page's alone: the text did not change.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(stored(id), NoteDoc::write({ListBlock{{{"Milk", true}, {"Bread", true}}, "Shop"}}));
}

TEST_F(NoteEditorScreen, AViewOnlyNoteIsReadOnly) {
    Note shared;
    shared.id = Note::localId(42, "abc");
    shared.text = "Look only";
    shared.owner = 42;
    shared.role = "view";
    // Put into the store directly as a note owned by member 42 and shared with the role "view",
    // which is what makes the page refuse edits.
    notes.keep(shared);
    NoteEditorPage* page = open(shared.id);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->canEdit());
    // The rule is checked at the field too, since canEdit() alone would not stop typing.
    auto* field = page->viewOf(page->edits()[0].get())->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isReadOnly());
}

}  // namespace
}  // namespace velto
