// The palette list over a test store: a tap puts a palette in use or, in pick mode, gives it
// back; built-ins have no delete; deleting the palette in use moves the mark to bright; and
// pasting keeps a palette line under a free name or shows why nothing was kept.
#include "device_contacts/src/ui/contact_palette_list.h"

#include "device_contacts/src/ui/contact_palette_editor.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "palette_screen.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/text_clipboard.h"

#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace velto {
namespace {

// It has no id and the fixed name "Garden". Tests that keep it read the returned palette, since
// the store gives it an id and may give it another name.
ContactPalette gardenPalette() {
    ContactPalette palette;
    palette.name = QStringLiteral("Garden");
    palette.colours = {{QStringLiteral("Sand"), *ContactColour::parse("F2D49B:8A6A2A")}};
    return palette;
}

// An empty palette alone is ambiguous, so done tells a sheet that closed without a choice from one
// that is still open.
struct ListAnswer {
    bool done = false;
    std::optional<ContactPalette> palette;
};

QCoro::Task<> catchListed(QCoro::Task<std::optional<ContactPalette>> task, ListAnswer& out) {
    // The task is moved in because it has a single owner. The palette is stored before done is
    // set, so a test that sees done can read the answer. The answer must outlive the task.
    out.palette = co_await std::move(task);
    out.done = true;
}

struct ListScreen : testing_support::PaletteScreen {
    ListAnswer answer;

    ContactPaletteList* list() const { return window.findChild<ContactPaletteList*>(); }
    void open(bool pick) {
        startTask("test", catchListed(showContactPalettes(home, pick, palettes), answer));
        // The sheet may appear after the task has started, so the helper waits for it. A failed
        // ASSERT returns from this helper alone, not from the test that called it.
        ASSERT_TRUE(probe.waitFor([&] { return list() != nullptr; }));
    }
    // The row as a screen reader has it: one radio button named by the palette.
    bool marked(const QString& name) {
        QAccessibleInterface* row = probe.find(name, QAccessible::RadioButton);
        // A row that is not found counts as not marked, so a false result does not prove that the
        // row exists.
        return row && row->state().checked;
    }
    // The row of a palette: what holds its colour dots.
    QWidget* rowOf(const ContactPalette& palette) const {
        // Palettes are matched by id rather than by name. The strip's direct parent is taken for
        // the row, so a container put between the two would break the tests that use it. The list
        // must be open; the result is null when no strip matches.
        for (auto* strip : list()->findChildren<ContactPaletteStrip*>())
            if (strip->palette().id == palette.id) return strip->parentWidget();
        return nullptr;
    }
};

TEST_F(ListScreen, ATapPutsThePaletteInUseAndTheSheetStays) {
    open(false);
    EXPECT_TRUE(probe.shows("Palettes"));
    EXPECT_TRUE(marked("Bright"));
    ASSERT_TRUE(probe.click(ContactPalette::ocean().name, QAccessible::RadioButton));
    // Putting a palette in use runs through the store, so the test waits for the new id.
    ASSERT_TRUE(probe.waitFor([&] { return palettes.currentId() == ContactPalette::ocean().id; }));
    // A close queued by the tap would run here, which gives the two checks that the sheet is still
    // open their meaning.
    Deferred::drain();
    EXPECT_TRUE(list());
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(marked(ContactPalette::ocean().name));
    EXPECT_FALSE(marked("Bright"));
}

TEST_F(ListScreen, ARowAndItsFocusOutlastAChangeToAnotherPalette) {
    open(false);
    // A QPointer turns null when its widget is deleted. That is how the test notices a row that
    // was rebuilt, which a plain pointer could not show.
    QPointer<QWidget> pastel = probe.widget(ContactPalette::pastel().name, QAccessible::RadioButton);
    ASSERT_TRUE(pastel);
    pastel->setFocus();
    ASSERT_TRUE(probe.waitFor([&] { return pastel->hasFocus(); }));
    // A palette is added (and put in use), then another goes in use.
    const ContactPalette kept = waitForTask(palettes.keep(gardenPalette()));
    waitForTask(palettes.use(ContactPalette::ocean().id));
    // Seeing the new row proves that the list has taken in the store's change. Before that, the
    // old row would still stand simply because nothing had been updated yet.
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(kept.name, QAccessible::RadioButton) != nullptr; }));
    EXPECT_TRUE(marked(ContactPalette::ocean().name));
    EXPECT_TRUE(pastel) << "the row was not made again";
    EXPECT_TRUE(pastel && pastel->hasFocus());
}

TEST_F(ListScreen, InPickModeATapGivesThePaletteBackAndChangesNothing) {
    open(true);
    EXPECT_TRUE(probe.shows("Which palette?"));
    ASSERT_TRUE(probe.click(ContactPalette::pastel().name, QAccessible::RadioButton));
    // There is no wait here: the answer has to arrive within the click.
    ASSERT_TRUE(answer.done);
    ASSERT_TRUE(answer.palette);
    EXPECT_EQ(answer.palette->id, ContactPalette::pastel().id);
    // Bright is in use from the start, and picking must leave it so.
    EXPECT_EQ(palettes.currentId(), ContactPalette::bright().id);
}

TEST_F(ListScreen, OnlyOwnPalettesDeleteAndDeletingTheOneInUseMarksBright) {
    // Keeping also puts the palette in use, so the delete below hits the current one and the mark
    // has to move.
    const ContactPalette kept = waitForTask(palettes.keep(gardenPalette()));
    open(false);
    EXPECT_TRUE(marked(kept.name));
    // Only the own palette's row has a delete button.
    const QList<QPushButton*> buttons = list()->findChildren<QPushButton*>();
    // The buttons are counted by accessible name, as a screen reader would tell them apart. One
    // match among the rows means that the built-ins have none.
    ASSERT_EQ(std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->accessibleName() == "Delete"; }),
              1);
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.shows("Delete " + kept.name + "?"));
    ASSERT_TRUE(probe.click("Keep", QAccessible::Button));
    Deferred::drain();
    // Answering "Keep" must leave the store as it was. The drain above gives a stray delete time
    // to show.
    EXPECT_EQ(palettes.own().size(), 1);
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    // "Keep" belongs to the question, so seeing it means that the second question is up before its
    // "Delete" is looked for.
    ASSERT_TRUE(probe.shows("Keep"));
    // The question's "Delete", not the row's bin of the same name.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->accessibleName() == "Delete" && !list()->isAncestorOf(button)) button->click();
    // Deleting runs through the store, so the test waits for it, and the drain after it lets the
    // list catch up before the rows are read.
    ASSERT_TRUE(probe.waitFor([&] { return palettes.own().isEmpty(); }));
    Deferred::drain();
    EXPECT_TRUE(marked("Bright"));
    EXPECT_FALSE(probe.find(kept.name, QAccessible::RadioButton));
}

TEST_F(ListScreen, PastingKeepsAPaletteLineUnderAFreeNameAndOtherTextShowsTheBanner) {
    // This takes the name "Garden" first, so the pasted palette of the same name has to be given
    // another.
    waitForTask(palettes.keep(gardenPalette()));
    open(false);
    // The clipboard holds a line of words and then the palette line, so pasting has to find the
    // palette inside a longer text.
    TextClipboard::put(gardenPalette().carriedIn("Look at these"));
    ASSERT_TRUE(probe.click("Paste a palette", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return palettes.own().size() == 2; }));
    const ContactPalette pasted = palettes.own().last();
    EXPECT_NE(pasted.name, "Garden");
    EXPECT_EQ(pasted.colours, gardenPalette().colours);
    EXPECT_EQ(palettes.currentId(), pasted.id);
    EXPECT_TRUE(NotificationBar::showing(pasted.name + " is your palette now."));
    // The store has changed by now, but the row may follow later, hence a wait for the mark alone.
    EXPECT_TRUE(probe.waitFor([&] { return marked(pasted.name); }));

    // This text has no palette line. The banner must show and the count must stay at two.
    TextClipboard::put("just words");
    ASSERT_TRUE(probe.click("Paste a palette", QAccessible::Button));
    EXPECT_TRUE(NotificationBar::showing("Nothing to paste: copy a palette from a post first."));
    EXPECT_EQ(palettes.own().size(), 2);
}

// "Tap a row": its name, its colour dots, its radio and Space on the focused row each pick it.
TEST_F(ListScreen, AnyPartOfARowAndSpaceOnItPickThePalette) {
    enum class Where { name, dots, radio, space };
    // Through the window, as a member's click: it goes to whatever takes it there.
    const auto clickAt = [](QWidget* part) {
        QWidget* top = part->window();
        // The click goes to the native window, so Qt itself finds the widget under the point. The
        // part's centre is mapped to window coordinates for that; a click sent to the part
        // directly would skip this search.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, part->mapTo(top, part->rect().center()));
    };
    // Two modes and four places make eight passes on one screen, so each pass has to undo what the
    // last one left.
    for (const bool pick : {false, true}) {
        for (const Where where : {Where::name, Where::dots, Where::radio, Where::space}) {
            SCOPED_TRACE(testing::Message() << "pick " << pick << ", place " << int(where));
            // A pass outside pick mode leaves Ocean in use. Without this reset the next one would
            // find the expected id before it had clicked.
            waitForTask(palettes.use(ContactPalette::bright().id));
            // A done left over from the last pass would end the waits early. Clearing it is
            // possible here because the previous task has finished.
            answer = {};
            open(pick);
            QWidget* row = rowOf(ContactPalette::ocean());
            ASSERT_TRUE(row);
            switch (where) {
            case Where::name: {
                QLabel* name = nullptr;
                for (auto* label : row->findChildren<QLabel*>())
                    if (label->text() == ContactPalette::ocean().name) name = label;
                ASSERT_TRUE(name);
                clickAt(name);
                break;
            }
            case Where::dots: {
                auto* strip = row->findChild<ContactPaletteStrip*>();
                // value(0) gives null for an empty list where indexing would fail, so a strip
                // without dots ends in the assert below.
                auto* dot = strip->findChildren<QWidget*>().value(0);
                ASSERT_TRUE(dot);
                clickAt(dot);
                break;
            }
            case Where::radio: {
                auto* radio = row->findChild<QRadioButton*>();
                ASSERT_TRUE(radio);
                clickAt(radio);
                break;
            }
            case Where::space:
                // The row is the one focus stop; its radio only shows the state.
                EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
                EXPECT_EQ(row->findChild<QRadioButton*>()->focusPolicy(), Qt::NoFocus);
                row->setFocus();
                QTest::keyClick(row, Qt::Key_Space);
                break;
            }
            // Picking closes the sheet and answers by itself, with Bright still in use. Otherwise
            // the sheet stays open, so that branch checks the mark and then closes it.
            if (pick) {
                ASSERT_TRUE(probe.waitFor([&] { return answer.done; }));
                ASSERT_TRUE(answer.palette);
                EXPECT_EQ(answer.palette->id, ContactPalette::ocean().id);
                EXPECT_EQ(palettes.currentId(), ContactPalette::bright().id);
            } else {
                ASSERT_TRUE(probe.waitFor([&] { return palettes.currentId() == ContactPalette::ocean().id; }));
                EXPECT_TRUE(probe.waitFor([&] { return marked(ContactPalette::ocean().name); }));
                EXPECT_FALSE(marked(ContactPalette::bright().name));
                // The row was fetched before the click, so this also shows that the same row
                // widget took the new state.
                EXPECT_EQ(row->findChild<QRadioButton*>()->isChecked(), true) << "the radio moves";
                // Accessibility sees the row itself as the radio button, not the QRadioButton
                // inside it.
                EXPECT_EQ(probe.widget(ContactPalette::ocean().name, QAccessible::RadioButton), row);
                Navigator::close(list());
            }
            // Both conditions are needed: an old sheet would satisfy the wait in the next open(),
            // and an unfinished task would write into the cleared answer. Draining on each try
            // lets the close complete.
            ASSERT_TRUE(probe.waitFor([&] {
                Deferred::drain();
                return list() == nullptr && answer.done;
            }));
        }
    }
}

TEST_F(ListScreen, NewPaletteOpensTheEditorOnTheFirstColourInUse) {
    open(false);
    ASSERT_TRUE(probe.click("New palette", QAccessible::Button));
    auto* editor = window.findChild<ContactPaletteEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->edited().name, "My palette");
    // An empty id marks a palette that was never kept, which is why the editor has no "Save"
    // button here.
    EXPECT_TRUE(editor->edited().id.isEmpty());
    // Bright is in use by default, so the new palette starts with Bright's first colour and
    // nothing else.
    EXPECT_EQ(editor->edited().colours, QList<PaletteColour>{ContactPalette::bright().colours.first()});
    EXPECT_FALSE(editor->saveButton());
}

}  // namespace
}  // namespace velto
