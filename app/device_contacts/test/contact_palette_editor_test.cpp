// The palette editor over a test store: which save buttons show, what each save keeps, the
// fallbacks for blank names, the 24-colour limit, the add suggestion, reordering, sharing, and
// the question on leaving with unsaved changes.
#include "device_contacts/src/ui/contact_palette_editor.h"

#include "device_contacts/src/ui/contact_colour_picker.h"
#include "palette_screen.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The palette has no id, so an editor opened straight on it treats it as new and the tests save it
// with "Save as new". The order Sand, Moss, Sky matters: the tests compare the colour names as
// ordered lists. Each parse result is dereferenced unchecked, so the codes have to stay readable.
ContactPalette ownPalette() {
    ContactPalette palette;
    palette.name = QStringLiteral("Garden");
    palette.colours = {{QStringLiteral("Sand"), *ContactColour::parse("F2D49B:8A6A2A")},
                       {QStringLiteral("Moss"), *ContactColour::parse("A5D6A7:2E7D32")},
                       {QStringLiteral("Sky"), *ContactColour::parse("90CAF9:1565C0")}};
    return palette;
}

QStringList colourNamesOf(const ContactPalette& palette) {
    QStringList names;
    for (const PaletteColour& colour : palette.colours) names << colour.name;
    return names;
}

// The flag turns true once the editor's task has finished, which is how a test learns that the
// page is gone. The palette is taken by value so that the coroutine owns it across the co_await,
// while the context, the store and the flag are borrowed and must outlive the task.
QCoro::Task<> openUntilClosed(const QWidget* context, ContactPalette palette, ContactPalettes& palettes, bool& closed) {
    auto opening = ContactPaletteEditor::open(context, std::move(palette), palettes);
    co_await opening;
    closed = true;
}

// Tests open a page with open(), act through the probe or the page's own widgets, and wait with
// settle() for closed. The window, navigator, probe and store come from the base screen.
struct EditorScreen : testing_support::PaletteScreen {
    bool closed = false;

    EditorScreen() { waitForTask(palettes.load()); }
    // The hook is static and outlives a test, and the sharing test puts in a lambda that refers to
    // a local vector. Clearing it here keeps later tests from calling into a dead frame, and the
    // test for the absent action needs it unset.
    ~EditorScreen() override { VeltoDeviceContacts::hooks.onSharePalette = {}; }
    ContactPalette keptOwn() { return waitForTask(palettes.keep(ownPalette())); }
    // The editor is looked up right after the task starts, without a wait, so the page has to be
    // built by the time startTask returns. The result is null if it is not.
    ContactPaletteEditor* open(const ContactPalette& palette) {
        startTask("test", openUntilClosed(home, palette, palettes, closed));
        return editor();
    }
    ContactPaletteEditor* editor() const { return window.findChild<ContactPaletteEditor*>(); }
    ContactColourPicker* picker() const { return window.findChild<ContactColourPicker*>(); }
    bool settle(const std::function<bool()>& done) { return probe.waitFor(done); }
    // The signal is emitted by hand, after the text is set, so that whoever listens reads the new
    // text.
    void typeInto(TextField* field, const QString& text) {
        field->controller()->setText(text);
        emit field->controller()->changed();
    }
};

TEST_F(EditorScreen, ABuiltInOffersOnlySaveAsNewWhichKeepsAnOwnCopyInUse) {
    ContactPaletteEditor* page = open(ContactPalette::pastel());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->saveButton());
    EXPECT_EQ(page->saveAsNewButton()->text(), "Save as new");
    ASSERT_TRUE(probe.click("Save as new", QAccessible::Button));
    // Checked before the event loop gets a chance to run the save to its end, so this has to stay
    // ahead of settle().
    EXPECT_FALSE(page->saveAsNewButton()->isEnabled()) << "disabled while the save runs";
    // Once closed is true the store holds the result and the page may be gone, so the checks below
    // read the store and leave page alone.
    ASSERT_TRUE(settle([&] { return closed; }));
    ASSERT_EQ(palettes.own().size(), 1);
    const ContactPalette kept = palettes.own().first();
    EXPECT_NE(kept.id, ContactPalette::pastel().id);
    EXPECT_NE(kept.name, ContactPalette::pastel().name) << "a free name";
    EXPECT_EQ(kept.colours, ContactPalette::pastel().colours);
    EXPECT_EQ(palettes.currentId(), kept.id);
    EXPECT_TRUE(NotificationBar::showing(kept.name + " saved, and in use."));
}

TEST_F(EditorScreen, AnOwnPalettesSaveKeepsItsIdAndTheTypedNameAndBlanksFallBack) {
    const ContactPalette own = keptOwn();
    ContactPaletteEditor* page = open(own);
    ASSERT_TRUE(page->saveButton());
    EXPECT_TRUE(page->saveAsNewButton()->isVisibleTo(page));
    typeInto(page->nameField(), "Back garden");
    // Row 1 is Moss. Three spaces count as a blank name, so the saved list reads Sand, Colour,
    // Sky.
    typeInto(page->row(1)->nameField(), "   ");
    ASSERT_TRUE(probe.click("Save", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return closed; }));
    // Still one palette: the save replaced the kept one instead of adding a second.
    ASSERT_EQ(palettes.own().size(), 1);
    EXPECT_EQ(palettes.own().first().id, own.id);
    EXPECT_EQ(palettes.own().first().name, "Back garden");
    EXPECT_EQ(colourNamesOf(palettes.own().first()), QStringList({"Sand", "Colour", "Sky"}));

    // This editor is opened just to read edited(), which already applies the fallback name before
    // a save. It is not waited for, as closed is still true from the first one.
    ContactPaletteEditor* again = open(palettes.own().first());
    typeInto(again->nameField(), "  ");
    EXPECT_EQ(again->edited().name, "My palette");
}

TEST_F(EditorScreen, AddingIsLimitedTo24AndStartsFromTheSuggestedHue) {
    // The argument is the number of colours already in the palette: with 23 rows the picker below
    // starts from suggestedHsl(23). Saturation and lightness are compared exactly, with no
    // tolerance.
    EXPECT_EQ(ContactPaletteEditor::suggestedHsl(0).hue, 200);
    EXPECT_EQ(ContactPaletteEditor::suggestedHsl(8).hue, 216);
    EXPECT_EQ(ContactPaletteEditor::suggestedHsl(8).saturation, 0.95);
    EXPECT_EQ(ContactPaletteEditor::suggestedHsl(8).lightness, 0.62);

    // The three colours are topped up with 21 copies of Sand, so equal colours in one palette are
    // accepted.
    ContactPalette full = ownPalette();
    while (full.colours.size() < 24) full.colours.append(full.colours.first());
    ContactPaletteEditor* page = open(full);
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_EQ(page->addButton()->text(), "At most 24 colours");
    // Row 3 is one of those copies. Removing it gives 23 rows, which must free the add button and
    // bring back its usual text at once.
    page->row(3)->removeButton()->click();
    EXPECT_EQ(page->rowCount(), 23);
    EXPECT_TRUE(page->changed());
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_EQ(page->addButton()->text(), "Add a colour");

    ASSERT_TRUE(probe.click("Add a colour", QAccessible::Button));
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->colour(),
              ContactColour::suggest(contactRgb(ContactPaletteEditor::suggestedHsl(23))));
    // Done is pressed without touching the picker, so the suggestion itself is added. The row
    // arrives after the picker has closed, hence the wait.
    picker()->doneButton()->click();
    ASSERT_TRUE(settle([&] { return page->rowCount() == 24; }));
    // The default name counts the new row: 23 rows stood before it, so it is number 24.
    EXPECT_EQ(page->edited().colours.last().name, "Colour 24");
    EXPECT_FALSE(page->addButton()->isEnabled());
}

TEST_F(EditorScreen, ADismissedPickerChangesNothing) {
    ContactPaletteEditor* page = open(ownPalette());
    page->row(0)->swatch()->setFocus();
    QTest::mouseClick(page->row(0)->swatch(), Qt::LeftButton);
    ASSERT_TRUE(picker());
    // Popping takes the picker off without its Done button. The drain then runs what was left
    // queued, so a late change to the row would show in the checks below.
    nav->pop();
    Deferred::drain();
    EXPECT_FALSE(page->changed());
    EXPECT_EQ(page->edited().colours, ownPalette().colours);
}

TEST_F(EditorScreen, RowsMoveByAltArrowsAndKeepWhatWasTyped) {
    ContactPaletteEditor* page = open(ownPalette());
    typeInto(page->row(0)->nameField(), "Dune");
    // This pointer is held through all the moves below. The key presses keep going to the same
    // input, so they follow the Dune row rather than a position.
    QLineEdit* first = page->row(0)->nameField()->input();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(colourNamesOf(page->edited()), QStringList({"Moss", "Dune", "Sky"}));
    // Of these two presses the first takes Dune from index 1 to 2, and the second finds it at the
    // end and must do nothing.
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(colourNamesOf(page->edited()), QStringList({"Moss", "Sky", "Dune"})) << "the last row stays last";
    // The arguments are the old index and the new one: Dune leaves index 2 and goes in at 0,
    // pushing Moss and Sky down by one.
    page->moveRow(2, 0);
    EXPECT_EQ(colourNamesOf(page->edited()), QStringList({"Dune", "Moss", "Sky"}));
    EXPECT_EQ(page->row(0)->nameField()->input(), first) << "the row keeps its field";

    // By the handle: pressed on the last row's handle and dragged over the first row.
    QWidget* handle = page->row(2)->handle();
    QTest::mousePress(handle, Qt::LeftButton);
    // A mouse event takes its position in the receiver's coordinates, so the centre of row 0,
    // given in the body's, is mapped into the handle's. mapFrom needs the body to be an ancestor
    // of the handle.
    const QPoint over = handle->mapFrom(page->body(), page->row(0)->geometry().center());
    // A move has no button of its own; the held left button goes in the buttons argument, which
    // marks it as a drag. sendEvent delivers it before returning, so it lands between press and
    // release.
    QMouseEvent move(QEvent::MouseMove, over, handle->mapToGlobal(over), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
    // Sky went from index 2 to 0, and Dune and Moss each moved down one.
    EXPECT_EQ(colourNamesOf(page->edited()), QStringList({"Sky", "Dune", "Moss"}));
}

TEST_F(EditorScreen, SavingWithNoColoursShowsTheBannerAndStays) {
    ContactPaletteEditor* page = open(ownPalette());
    while (page->rowCount() > 0) page->row(0)->removeButton()->click();
    // The checks follow the click directly, so the refusal has to happen within it, before a save
    // starts. With saving() false the member can add a colour and try again.
    ASSERT_TRUE(probe.click("Save as new", QAccessible::Button));
    EXPECT_TRUE(NotificationBar::showing("Add a colour first."));
    EXPECT_EQ(editor(), page);
    EXPECT_FALSE(page->saving());
    EXPECT_TRUE(palettes.own().isEmpty());
}

TEST_F(EditorScreen, SharingHandsTheEditedPaletteWithItsIdAndNothingWithNoRows) {
    std::vector<ContactPalette> shared;
    // Set before the editor opens, because the page has no share action without a hook. A QCoro
    // task starts running when called and nothing is awaited before the push, so the vector is
    // filled when the click returns.
    VeltoDeviceContacts::hooks.onSharePalette = [&](const QWidget*, ContactPalette palette) -> QCoro::Task<> {
        shared.push_back(palette);
        co_return;
    };
    const ContactPalette own = keptOwn();
    ContactPaletteEditor* page = open(own);
    typeInto(page->row(0)->nameField(), "Dune");
    ASSERT_TRUE(probe.click("Share palette"));
    ASSERT_EQ(shared.size(), 1u);
    // The id comes from the stored palette while the names come from the unsaved rows.
    EXPECT_EQ(shared[0].id, own.id);
    EXPECT_EQ(colourNamesOf(shared[0]), QStringList({"Dune", "Moss", "Sky"}));
    EXPECT_TRUE(page->changed()) << "sharing saves nothing";
    while (page->rowCount() > 0) page->row(0)->removeButton()->click();
    // The action is still there with no rows left, but pressing it must not reach the hook, so the
    // count stays at one.
    ASSERT_TRUE(probe.click("Share palette"));
    EXPECT_EQ(shared.size(), 1u);
}

TEST_F(EditorScreen, TheShareActionIsAbsentWithoutTheHook) {
    open(ownPalette());
    EXPECT_FALSE(probe.find("Share palette"));
}

TEST_F(EditorScreen, BackAfterAnEditAsksAndKeepEditingStays) {
    ContactPaletteEditor* page = open(ownPalette());
    typeInto(page->nameField(), "Yard");
    EXPECT_FALSE(nav->maybePop()) << "a plain back is refused";
    page->leave();
    ASSERT_TRUE(probe.shows("Discard your changes?"));
    ASSERT_TRUE(probe.click("Keep editing", QAccessible::Button));
    Deferred::drain();
    EXPECT_EQ(editor(), page);
    // An earlier "Keep editing" is not remembered: leaving again puts the question again.
    page->leave();
    ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return closed; }));
}

TEST_F(EditorScreen, EscapeAndAltLeftAskToo) {
    nav->activateWindow();
    // Keyboard focus belongs to an active window, and activation is granted by the window system
    // after a delay, so the test waits before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ContactPaletteEditor* page = open(ownPalette());
    typeInto(page->nameField(), "Yard");
    // Both keys run against the same unsaved edit. "Keep editing" restores the starting state for
    // the second. The keys go to the line edit, so the page has to get them even while a field has
    // the focus.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::AltModifier, Qt::Key_Left)}) {
        QTest::keyClick(page->nameField()->input(), key.key(), key.keyboardModifiers());
        ASSERT_TRUE(probe.shows("Discard your changes?"));
        ASSERT_TRUE(probe.click("Keep editing", QAccessible::Button));
        Deferred::drain();
        EXPECT_EQ(editor(), page);
    }
}

TEST_F(EditorScreen, ClosingTheWindowWithUnsavedChangesAsks) {
    ContactPaletteEditor* page = open(ownPalette());
    typeInto(page->nameField(), "Yard");
    // close() returns false when the close event was refused, so the window stays up for the
    // question.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(probe.shows("Discard your changes?"));
    ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return closed; }));
    // Discarding closed the editor but not the window, so the window needs a second close, which
    // now goes through.
    EXPECT_TRUE(window.close()) << "nothing unsaved is left";
}

TEST_F(EditorScreen, BackWithoutAnEditOrAfterSaveClosesWithoutAQuestion) {
    open(ownPalette())->leave();
    ASSERT_TRUE(settle([&] { return closed; }));

    // The first half left the flag true. Without this reset the last settle() would pass before
    // the second editor had closed.
    closed = false;
    ContactPaletteEditor* page = open(keptOwn());
    typeInto(page->nameField(), "Yard");
    ASSERT_TRUE(probe.click("Save", QAccessible::Button));
    // Leaving comes straight after the click, with no wait for the save in between, so an edit
    // that is being saved must not count as unsaved.
    page->leave();
    EXPECT_FALSE(probe.shows("Discard your changes?"));
    ASSERT_TRUE(settle([&] { return closed; }));
}

}  // namespace
}  // namespace velto
