// The notes page over a store on the local test service: the empty page, the saving card of
// each state, the facts line, deleting and leaving, the new-note menu, logging in to save and
// the sync when the app comes back to the front.
#include "first_frames.h"
#include "notes/src/ui/notes_page.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/sign_in_page.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/notes_list.h"
#include "notes_fixture.h"
#include "notes_screen.h"
#include "platform/src/secure_store.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include "ui/src/controls/velto_button.h"

namespace velto {
namespace {

using testing_support::NotesDevice;
using testing_support::NotesScreen;

struct NotesPageScreen : NotesScreen {
    TestService service;
    std::unique_ptr<NotesDevice> device;
    MemorySecureStore secure;
    std::unique_ptr<VeltoAccount> account;
    AppLifecycle lifecycle;
    ScopedRestore<Notes::Hooks> hooks{Notes::hooks};

    NotesPageScreen() {
        EXPECT_TRUE(service.start());
        QDir().mkpath(QDir(dir.path()).filePath("device"));
        device = std::make_unique<NotesDevice>(service, QDir(dir.path()).filePath("device"));
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
    }
    ~NotesPageScreen() override {
        nav->popUntilFirst();
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::velto::testing::waitForCalls();
    }
    Notes& started(bool toAccount) {
        device->prefs.setBool("velto_notes.save_to_account", toAccount);
        return device->start();
    }
    NotesPage* openPage() {
        Notes* notes = device->notes.get();
        nav->open(PageRoute::of([this, notes] { return new NotesPage(*notes, *account, *device->files, lifecycle); }));
        settle([&] { return shown<NotesPage>() != nullptr; });
        return shown<NotesPage>();
    }
};

TEST_F(NotesPageScreen, ABlankNoteIsNotListedAndTheEmptyPageSaysSo) {
    started(false);
    // A note of white space alone is never listed.
    device->write("   \n ");
    NotesPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state(), PageFrame::State::content);
    ASSERT_TRUE(settle([&] { return probe.shows("No notes yet."); }));
    EXPECT_TRUE(probe.shows("Your notes are kept on this device only."));
    device->write("Now a real one");
    ASSERT_TRUE(settle([&] { return probe.shows("Now a real one"); }));
    EXPECT_FALSE(probe.shows("No notes yet."));
}

TEST_F(NotesPageScreen, AChangedNoteRedrawsItsOwnRowAndKeepsTheOthers) {
    Notes& notes = started(false);
    const QString first = device->write("Groceries\n- [ ] milk");
    device->write("Trip plan");
    openPage();
    ASSERT_TRUE(settle([&] { return probe.shows("Trip plan") && probe.shows("Groceries"); }));
    QPointer<QWidget> trip = probe.widget("Trip plan");
    QPointer<QWidget> groceries = probe.widget("Groceries");
    ASSERT_TRUE(trip && groceries);
    trip->setFocus();

    notes.write(first, "Groceries\n- [ ] milk\n- [ ] eggs");
    ASSERT_TRUE(settle([&] { return groceries.isNull(); })) << "the changed note's row is made again";
    EXPECT_TRUE(trip) << "the other row stays, with its focus";
    EXPECT_TRUE(trip->hasFocus());
    ASSERT_TRUE(probe.widget("Groceries"));
    EXPECT_TRUE(probe.widget("Groceries")->accessibleDescription().contains("eggs"));
}

// A long list has rows for the notes in sight: scrolled to its end, the last notes show as rows
// (their titles, facts and buttons) and the first are dropped, to come back when scrolled to.
TEST_F(NotesPageScreen, ALongListMakesRowsForTheNotesInSightAsItScrolls) {
    started(false);
    for (int i = 0; i < 200; ++i) device->write(QStringLiteral("Note %1\nmore words").arg(i));
    NotesPage* page = openPage();
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    EXPECT_FALSE(probe.shows("Note 199"));
    const auto buttons = page->findChildren<QToolButton*>();
    const auto shown = std::count_if(buttons.begin(), buttons.end(), [](const QToolButton* b) { return b->isVisible(); });
    EXPECT_LT(shown, 100) << "rows out of sight are not shown";

    QScrollBar* scroll = page->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the page is as tall as every row";
    scroll->setValue(scroll->maximum());
    ASSERT_TRUE(settle([&] { return probe.shows("Note 199"); }));
    EXPECT_TRUE(probe.widget("Note 199")->accessibleDescription().contains("more words"));
    EXPECT_FALSE(probe.shows("Note 0"));
    QWidget* last = probe.widget("Note 199");
    const QRect seen(page->findChild<QScrollArea*>()->viewport()->mapToGlobal(QPoint(0, 0)),
                     page->findChild<QScrollArea*>()->viewport()->size());
    EXPECT_TRUE(seen.intersects(QRect(last->mapToGlobal(QPoint(0, 0)), last->size()))) << "the last row stands at the end";

    scroll->setValue(0);
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    EXPECT_FALSE(probe.shows("Note 199"));
    // Tab goes through the rows and their buttons in order, also into rows made after those
    // below them, and the page follows it into rows not made before.
    scroll->setValue(scroll->maximum() / 4);
    ASSERT_TRUE(settle([&] { return !probe.shows("Note 0"); }));
    scroll->setValue(0);
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    probe.widget("Note 0")->setFocus();
    ASSERT_TRUE(settle([&] { return probe.widget("Note 0")->hasFocus(); }));
    for (int i = 1; i <= 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->accessibleName(), "Delete this note") << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Note %1").arg(i)) << i;
    }
}

// The row holding the focus stays, focus and all, while the list scrolls far from it either way,
// and the rows between are placed as before when it comes back.
TEST_F(NotesPageScreen, TheFocusedRowStaysWhileTheListScrollsAwayFromIt) {
    started(false);
    for (int i = 0; i < 200; ++i) device->write(QStringLiteral("Note %1\nmore words").arg(i));
    NotesPage* page = openPage();
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    QScrollArea* area = page->findChild<QScrollArea*>();
    QScrollBar* scroll = area->verticalScrollBar();
    const auto seenAt = [&](const QWidget* row) { return row->mapTo(area->viewport(), QPoint(0, 0)).y(); };
    struct Case {
        const char* name;
        int from;
        int to;
    };
    for (const Case& c : {Case{"Note 0", 0, scroll->maximum()}, Case{"Note 199", scroll->maximum(), 0}}) {
        scroll->setValue(c.from);
        ASSERT_TRUE(settle([&] { return probe.shows(c.name); })) << c.name;
        QPointer<QWidget> focused = probe.widget(c.name);
        const int before = seenAt(focused);
        focused->setFocus();
        ASSERT_TRUE(settle([&] { return focused->hasFocus(); })) << c.name;
        scroll->setValue(c.to);
        ASSERT_TRUE(settle([&] { return probe.shows(c.from == 0 ? "Note 199" : "Note 0"); })) << c.name;
        ASSERT_TRUE(focused) << c.name;
        EXPECT_TRUE(focused->hasFocus()) << c.name;
        scroll->setValue(c.from);
        QCoreApplication::processEvents();
        EXPECT_EQ(probe.widget(c.name), focused.data()) << c.name;
        EXPECT_EQ(seenAt(focused), before) << c.name;
    }
}

// A scroll step costs as much with a row holding the focus far from sight as with none: the list
// keeps that row without going over the rows between.
TEST(NotesListSteps, AStepFarFromTheFocusedRowCostsAsMuchAsOneWithoutFocus) {
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* list = new NotesList;
    (new QVBoxLayout(content))->addWidget(list);
    area.setWidget(content);
    constexpr int count = 100000;
    std::vector<NotesList::Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Note %1").arg(i);
        rows.push_back({name, "plain", [name](QWidget* parent) { return new QPushButton(name, parent); }});
    }
    list->setRows(std::move(rows));
    area.resize(420, 900);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    QScrollBar* scroll = area.verticalScrollBar();
    const auto button = [&](const QString& name) -> QPushButton* {
        for (QPushButton* made : list->findChildren<QPushButton*>())
            if (made->text() == name && made->isVisible()) return made;
        return nullptr;
    };
    // The best of three runs of 20 steps, in ms a step, scrolling up from `start`.
    const auto stepMs = [&](int start) {
        double best = std::numeric_limits<double>::infinity();
        for (int tries = 0; tries < 3; ++tries) {
            scroll->setValue(start);
            QElapsedTimer timer;
            timer.start();
            for (int step = 1; step <= 20; ++step) scroll->setValue(start - step * 40);
            best = std::min(best, timer.nsecsElapsed() / 1e6 / 20);
        }
        return best;
    };
    struct Case {
        const char* focused;
        int focusedAt;
        int seenAt;
    };
    for (const Case& c : {Case{"Note 0", 0, scroll->maximum()}, Case{"Note 99999", scroll->maximum(), scroll->maximum() / 2}}) {
        SCOPED_TRACE(c.focused);
        scroll->setValue(c.focusedAt);
        QPointer<QPushButton> focused = button(c.focused);
        ASSERT_TRUE(focused);
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        const double withFocus = stepMs(c.seenAt);
        ASSERT_TRUE(focused) << "the focused row stays";
        EXPECT_TRUE(focused->hasFocus());
        focused->clearFocus();
        const double withoutFocus = stepMs(c.seenAt);
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
        // Timed in optimised builds only: in the others the loop's own share is many times slower.
        EXPECT_LT(withFocus, 2 * withoutFocus + 0.5) << "a step with focus " << withFocus << " ms, without " << withoutFocus << " ms";
#endif
    }
}

// Rows out of sight count as tall as the first of their kind until they come near; one whose
// facts take two lines instead of one comes out taller. Scrolling up into such rows moves what is
// seen by the scroll and no more.
TEST_F(NotesPageScreen, RowsAboveTheViewComingOutTallerLeaveWhatIsSeenInPlace) {
    started(false);
    for (int i = 0; i < 300; ++i)
        device->write(i % 3 == 0 ? QStringLiteral("Note %1\nshort").arg(i)
                                 : QStringLiteral("Note %1\nwords enough to run over one line of the row and on into a second one").arg(i));
    NotesPage* page = openPage();
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    QScrollArea* area = page->findChild<QScrollArea*>();
    QScrollBar* scroll = area->verticalScrollBar();
    scroll->setValue(scroll->maximum() * 2 / 3);
    const auto firstSeen = [&]() -> QWidget* {
        const QRect seen(QPoint(0, 0), area->viewport()->size());
        for (int i = 0; i < 300; ++i)
            if (QWidget* row = probe.widget(QStringLiteral("Note %1").arg(i)); row && row->isVisible()) {
                const QRect at(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
                if (seen.contains(at)) return row;
            }
        return nullptr;
    };
    ASSERT_TRUE(settle([&] { return firstSeen() != nullptr; }));
    for (int steps = 0; steps < 4; ++steps) {
        QPointer<QWidget> row = firstSeen();
        ASSERT_TRUE(row);
        const int before = row->mapTo(area->viewport(), QPoint(0, 0)).y();
        const int step = area->viewport()->height() / 2;
        scroll->setValue(scroll->value() - step);
        QCoreApplication::processEvents();
        ASSERT_TRUE(row) << "a row in sight stays";
        EXPECT_EQ(row->mapTo(area->viewport(), QPoint(0, 0)).y(), before + step) << row->accessibleName().toStdString();
    }
}

// The longest the UI loop went without turning, as a 1 ms timer beside it saw it, until now.
class LoopTicks {
public:
    LoopTicks() {
        sinceTick_.start();
        ticks_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6);
            sinceTick_.restart();
        });
        ticks_.start(1);
    }
    double longestMs() const { return std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6); }

private:
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
    QTimer ticks_;
};

// The editor keeps its note on every pause in typing, with the notes page under it: the keep,
// the page's new row and the page's next frame hold the loop for less than a frame, as the
// page makes rows only for the notes in sight.
TEST_F(NotesPageScreen, KeepingOneOfManyNotesHoldsTheShownPageForLessThanAFrame) {
    Notes& notes = started(false);
    QString first;
    for (int i = 0; i < 1000; ++i) {
        const QString id = device->write(QStringLiteral("Note %1\n- [ ] milk\n- [x] bread\nmore words").arg(i));
        if (i == 0) first = id;
    }
    NotesPage* page = openPage();
    ASSERT_TRUE(page);
    // Written at one time, the notes stand in the order written: the first is in sight.
    ASSERT_TRUE(settle([&] { return probe.shows("Note 0"); }));
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    // Another program on a busy machine can keep the loop off its core for a while; the best of
    // three tries is what the keep costs the loop.
    double bestMs = std::numeric_limits<double>::infinity();
    QString kept;
    for (int tries = 0; tries < 3 && bestMs >= 16.7; ++tries) {
        kept = QStringLiteral("Edited %1").arg(tries);
        const LoopTicks loop;
        notes.write(first, kept + QStringLiteral("\n- [ ] milk"));
        QCoreApplication::processEvents();
        page->render(&frame);
        bestMs = std::min(bestMs, loop.longestMs());
    }
    ASSERT_TRUE(settle([&] { return probe.shows(kept); }));
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // Timed in optimised builds only: in the others the loop's own share is many times slower.
    EXPECT_LT(bestMs, 16.7) << "the longest the loop was held, best of three: " << bestMs << " ms";
#endif
}

// A thousand notes show as fast as a plain list of their titles and previews would: the page
// counts the rows out of sight as tall as one of their kind, instead of making each to measure it.
TEST_F(NotesPageScreen, AThousandNotesShowAboutAsFastAsAPlainListOfThem) {
    Notes& notes = started(false);
    for (int i = 0; i < 1000; ++i) device->write(QStringLiteral("Note %1\n- [ ] milk\n- [x] bread\nmore words").arg(i));
    QStringList rows;
    for (const Note& note : notes.all()) rows.append(note.title() + QLatin1Char('\n') + note.preview());
    const FirstFrames frames = firstFramesAgainstPlainRows(
        QSize(420, 900), rows, [&] { return std::make_unique<NotesPage>(notes, *account, *device->files, lifecycle); },
        [](NotesPage& page) { EXPECT_TRUE(ScreenProbe(&page).shows("Note 0")); });
    const double pageMs = frames.pageMs, plainMs = frames.plainMs;
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // Timed in optimised builds only: in the others the loop's own share is many times slower.
    EXPECT_LT(pageMs, 5 * plainMs + 16.7) << "the page " << pageMs << " ms, the plain list " << plainMs << " ms";
#endif
}

TEST_F(NotesPageScreen, TheSavingCardKeepsItsButtonAndTheFocusWhileNotesChange) {
    started(false);
    openPage();
    ASSERT_TRUE(settle([&] { return probe.widget("Log in to save to your account") != nullptr; }));
    QPointer<QWidget> logIn = probe.widget("Log in to save to your account");
    logIn->setFocus();
    ASSERT_TRUE(settle([&] { return logIn->hasFocus(); }));
    device->write("A first note");
    ASSERT_TRUE(settle([&] { return probe.shows("A first note"); }));
    device->write("And another");
    ASSERT_TRUE(settle([&] { return probe.shows("And another"); }));
    EXPECT_TRUE(logIn) << "the card was not made again";
    EXPECT_TRUE(logIn && logIn->hasFocus());
    EXPECT_FALSE(probe.shows("No notes yet."));
}

TEST_F(NotesPageScreen, TheSavingCardTellsEachStateWithItsButtons) {
    struct Case {
        const char* name;
        bool toAccount;
        bool signIn;
        bool sync;
        bool always;
        QString line;
        bool logIn;
        bool deviceOnly;
        bool syncAction;
    };
    const std::vector<Case> cases = {
        {"device only", false, false, false, false, "Your notes are kept on this device only.", true, false, false},
        {"signed out", true, false, false, false, "Log in to save your notes to your Velto account.", true, true, true},
        {"signed out, always to the account", true, false, false, true, "Log in to save your notes to your Velto account.",
         true, false, true},
        {"saved", true, true, true, false, "Saved to your Velto account (Velto #7).", false, true, true},
        {"working", true, true, false, false, "Saving to your Velto account\u2026", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes::hooks.alwaysToAccount = c.always;
        device->signOut();
        if (c.signIn) device->signIn(7, "71");
        started(c.toAccount);
        if (c.signIn) device->syncAll();
        NotesPage* page = openPage();
        ASSERT_TRUE(page);
        // A change not sent yet: the sync it asks for waits its 2 s.
        if (c.signIn && !c.sync) device->write("Something to send");
        ASSERT_TRUE(settle([&] { return probe.shows(c.line); })) << probe.describe().toStdString();
        EXPECT_EQ(probe.find("Log in to save to your account", QAccessible::Button) != nullptr, c.logIn);
        EXPECT_EQ(probe.find("Keep on this device only", QAccessible::Button) != nullptr, c.deviceOnly);
        EXPECT_EQ(probe.find("Check your account for changes now") != nullptr, c.syncAction);
        nav->popUntilFirst();
        settle([&] { return shown<NotesPage>() == nullptr; });
    }
}

TEST(NotesPageFacts, TheSecondLineOfARow) {
    ScopedRestore<Notes::Hooks> hooks(Notes::hooks);
    Notes::hooks.memberName = [](qint64 id) { return std::optional<QString>(id == 5 ? "Ana <b>" : "Ben"); };
    const QDateTime now(QDate(2024, 3, 7), QTime(18, 0));
    const auto at = [](QDate date, QTime time) { return Timestamp::fromMillis(QDateTime(date, time).toMSecsSinceEpoch()); };
    const auto note = [&](QString text, Timestamp edited) {
        Note made;
        made.id = "n";
        made.text = std::move(text);
        made.editedAt = edited;
        return made;
    };
    const Timestamp today = at(QDate(2024, 3, 7), QTime(15, 7));
    const Timestamp before = at(QDate(2024, 1, 5), QTime(9, 30));
    Note viewer = note("Plan", today);
    viewer.owner = 5;
    viewer.role = "view";
    Note editor = viewer;
    editor.role = "edit";
    Note sharing = note("Plan", today);
    sharing.members = {NoteMember{3, "view"}, NoteMember{4, "edit"}};
    Note sealed = note("Plan", before);
    sealed.sealed = true;
    const QString counts = NoteDoc::write({ListBlock{{{"a", false}}, "One"}, ListBlock{{{"b", false}}, "Two"},
                                           SheetBlock{Sheet({{"1"}}), "S"}});
    struct Case {
        const char* name;
        Note note;
        QString plain;
    };
    const std::vector<Case> cases = {
        {"today", note("Plan", today), "3:07 PM"},
        {"another day", note("Plan", before), "Jan 5, 2024, 9:30 AM"},
        {"shared by a viewer", viewer, "3:07 PM · Shared by Ana <b> (view only)"},
        {"shared by an editor", editor, "3:07 PM · Shared by Ana <b>"},
        {"shared with some", sharing, "3:07 PM · Shared with 2"},
        {"sealed", sealed, "Jan 5, 2024, 9:30 AM · Encrypted"},
        {"lists and a sheet", note(counts, today), "3:07 PM · 2 lists · 1 spreadsheet · " + note(counts, today).preview()},
        {"a preview", note("Title\nmore words", today), "3:07 PM · " + note("Title\nmore words", today).preview()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotesPage::Facts facts = NotesPage::factsOf(c.note, now);
        EXPECT_EQ(facts.plain, c.plain);
        EXPECT_FALSE(facts.rich.contains("<b>")) << "names are escaped";
    }
}

TEST_F(NotesPageScreen, DeletingAndLeavingAskTheirQuestions) {
    Notes& notes = started(false);
    Notes::hooks.memberName = [](qint64) { return std::optional<QString>("Ana"); };
    Note theirs;
    theirs.id = Note::localId(5, "shared");
    theirs.text = "Their plan";
    theirs.owner = 5;
    theirs.role = "view";
    theirs.editedAt = Timestamp::fromMillis(1704067200000 + 1000);
    notes.keep(theirs);
    const QString sharedId = device->write("Shared plan");
    Note shared = *notes.byId(sharedId);
    shared.members = {NoteMember{3, "view"}};
    notes.keep(shared);
    device->write("Mine alone");
    struct Case {
        QString row;
        QString button;
        QString question;
        QString words;
        QString confirm;
    };
    const std::vector<Case> cases = {
        {"Their plan", "Leave this note", "Leave this note?", "It goes from your notes. Ana keeps it.", "Leave"},
        {"Shared plan", "Delete this note", "Delete this note?", "Shared plan is deleted for everyone you shared it with too.",
         "Delete"},
        {"Mine alone", "Delete this note", "Delete this note?", "Mine alone", "Delete"},
    };
    openPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        ASSERT_TRUE(settle([&] { return probe.shows(c.row); }));
        // The row's trailing button: the first one of that name after the row.
        QWidget* row = probe.widget(c.row);
        ASSERT_TRUE(row);
        QToolButton* trailing = nullptr;
        for (QToolButton* button : row->findChildren<QToolButton*>())
            if (button->accessibleName() == c.button) trailing = button;
        ASSERT_TRUE(trailing);
        trailing->click();
        ASSERT_TRUE(settle([&] { return probe.shows(c.question); }));
        EXPECT_TRUE(probe.shows(c.words));
        ASSERT_TRUE(probe.click(c.confirm, QAccessible::Button));
        ASSERT_TRUE(settle([&] { return !probe.shows(c.row); }));
    }
    EXPECT_TRUE(notes.all().isEmpty());
}

TEST_F(NotesPageScreen, TheNewNoteMenuOpensTheEditorWithItsKind) {
    Notes& notes = started(false);
    openPage();
    ASSERT_TRUE(settle([&] { return probe.find("New Document", QAccessible::Button) != nullptr; }));
    // Dismissed: nothing is made.
    QWidget* floating = nullptr;
    for (VeltoButton* button : window.findChildren<VeltoButton*>())
        if (button->accessibleName() == "New Document") floating = button;
    ASSERT_TRUE(floating);
    static_cast<QPushButton*>(floating)->click();
    ASSERT_TRUE(settle([&] { return shown<VeltoMenuSheet>() != nullptr; }));
    EXPECT_EQ(shown<VeltoMenuSheet>()->rowTitles(),
              QStringList({"New List", "New Spreadsheet", "New Scan / Doc Sign", "New Text Doc"}));
    VeltoMenuTile* list = nullptr;
    for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
        if (tile->isVisible() && tile->item().title == "New List") list = tile;
    ASSERT_TRUE(list);
    list->choose();
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() != nullptr; }));
    ASSERT_TRUE(settle([&] { return !shown<NoteEditorPage>()->edits().empty() &&
                                    dynamic_cast<EditList*>(shown<NoteEditorPage>()->edits().front().get()); }));
    EXPECT_EQ(notes.all().size(), 1);
}

TEST_F(NotesPageScreen, LoggingInToSaveOpensTheLogInPage) {
    started(false);
    openPage();
    ASSERT_TRUE(settle([&] { return probe.find("Log in to save to your account", QAccessible::Button) != nullptr; }));
    ASSERT_TRUE(probe.click("Log in to save to your account", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return shown<SignInPage>() != nullptr; }));
    EXPECT_FALSE(shown<SignInPage>()->isPractice());
    EXPECT_TRUE(device->notes->toAccount());
}

TEST_F(NotesPageScreen, ComingBackToTheFrontSyncs) {
    device->signIn(7, "71");
    Notes& notes = started(true);
    const QString id = device->write("Sent on resume");
    device->settle();
    openPage();
    device->syncAll();
    notes.write(id, "Changed later");
    const int before = int(service.requestsTo("GET", "/api/notes").size());
    lifecycle.setState(AppLifecycleState::hidden);
    lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(settle([&] { return int(service.requestsTo("GET", "/api/notes").size()) > before; }));
    device->settle();
    EXPECT_FALSE(notes.byId(id)->dirty);
}

TEST_F(NotesPageScreen, AnEditOnTheMembersOtherDeviceReachesTheOpenNoteUnlessWordsWaitToBeKept) {
    device->signIn(7, "71");
    Notes& notes = started(true);
    QDir().mkpath(QDir(dir.path()).filePath("other"));
    NotesDevice other(service, QDir(dir.path()).filePath("other"));
    other.prefs.setBool("velto_notes.save_to_account", true);
    other.signIn(7, "72");
    other.start();
    const QString id = device->write("Shared words");
    device->syncAll();
    other.syncAll();
    ASSERT_TRUE(other.notes->byId(id));

    startTask("test", NoteEditorPage::open(home, id, std::nullopt, notes, *device->files));
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() != nullptr; }));
    NoteEditorPage* page = shown<NoteEditorPage>();
    const auto pageWords = [&] { return dynamic_cast<EditWords*>(page->edits().front().get())->text.text(); };

    // Idle here: the other device's words replace the page's.
    other.notes->write(id, "Their words");
    other.syncAll();
    device->syncAll();
    ASSERT_TRUE(settle([&] { return pageWords() == "Their words"; }));

    // Typing here: the page keeps its words and the keep sends them over the other device's.
    dynamic_cast<EditWords*>(page->edits().front().get())->text.edit(TextValue{"My words", {}});
    other.notes->write(id, "Their second words");
    other.syncAll();
    device->syncAll();
    EXPECT_EQ(pageWords(), "My words");
    EXPECT_EQ(notes.byId(id)->text, "Their second words");
    time.advance(NoteEditorPage::keepDelay);
    device->syncAll();
    other.syncAll();
    EXPECT_EQ(notes.byId(id)->text, "My words");
    EXPECT_EQ(other.notes->byId(id)->text, "My words");
    EXPECT_EQ(device->texts(), QStringList({"My words"})) << "no copy was set aside";
    nav->popUntilFirst();
    Deferred::drain();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ::velto::testing::waitForCalls();
}

}  // namespace
}  // namespace velto
