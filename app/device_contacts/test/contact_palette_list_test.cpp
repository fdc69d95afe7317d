// The palette list over a test store: a tap puts a palette in use or, in pick mode, gives it
// back; built-ins have no delete; deleting the palette in use moves the mark to bright; and
// pasting keeps a palette line under a free name or shows why nothing was kept.
#include "device_contacts/src/ui/contact_palette_list.h"

#include "device_contacts/src/ui/contact_palette_editor.h"
#include "palette_screen.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/notification_bar.h"
#include "ui/src/text/text_clipboard.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace velto {
namespace {

ContactPalette gardenPalette() {
    ContactPalette palette;
    palette.name = QStringLiteral("Garden");
    palette.colours = {{QStringLiteral("Sand"), *ContactColour::parse("F2D49B:8A6A2A")}};
    return palette;
}

struct ListAnswer {
    bool done = false;
    std::optional<ContactPalette> palette;
};

QCoro::Task<> catchListed(QCoro::Task<std::optional<ContactPalette>> task, ListAnswer& out) {
    out.palette = co_await std::move(task);
    out.done = true;
}

struct ListScreen : testing_support::PaletteScreen {
    ListAnswer answer;

    ContactPaletteList* list() const { return window.findChild<ContactPaletteList*>(); }
    void open(bool pick) {
        startTask("test", catchListed(showContactPalettes(home, pick, palettes), answer));
        ASSERT_TRUE(probe.waitFor([&] { return list() != nullptr; }));
    }
    bool marked(const QString& name) {
        auto* radio = qobject_cast<QRadioButton*>(probe.widget(name, QAccessible::RadioButton));
        return radio && radio->isChecked();
    }
};

TEST_F(ListScreen, ATapPutsThePaletteInUseAndTheSheetStays) {
    open(false);
    EXPECT_TRUE(probe.shows("Palettes"));
    EXPECT_TRUE(marked("Bright"));
    ASSERT_TRUE(probe.click(ContactPalette::ocean().name, QAccessible::RadioButton));
    ASSERT_TRUE(probe.waitFor([&] { return palettes.currentId() == ContactPalette::ocean().id; }));
    Deferred::drain();
    EXPECT_TRUE(list());
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(marked(ContactPalette::ocean().name));
    EXPECT_FALSE(marked("Bright"));
}

TEST_F(ListScreen, ARowAndItsFocusOutlastAChangeToAnotherPalette) {
    open(false);
    QPointer<QWidget> pastel = probe.widget(ContactPalette::pastel().name, QAccessible::RadioButton);
    ASSERT_TRUE(pastel);
    pastel->setFocus();
    ASSERT_TRUE(probe.waitFor([&] { return pastel->hasFocus(); }));
    // A palette is added (and put in use), then another goes in use.
    const ContactPalette kept = waitForTask(palettes.keep(gardenPalette()));
    waitForTask(palettes.use(ContactPalette::ocean().id));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(kept.name, QAccessible::RadioButton) != nullptr; }));
    EXPECT_TRUE(marked(ContactPalette::ocean().name));
    EXPECT_TRUE(pastel) << "the row was not made again";
    EXPECT_TRUE(pastel && pastel->hasFocus());
}

TEST_F(ListScreen, InPickModeATapGivesThePaletteBackAndChangesNothing) {
    open(true);
    EXPECT_TRUE(probe.shows("Which palette?"));
    ASSERT_TRUE(probe.click(ContactPalette::pastel().name, QAccessible::RadioButton));
    ASSERT_TRUE(answer.done);
    ASSERT_TRUE(answer.palette);
    EXPECT_EQ(answer.palette->id, ContactPalette::pastel().id);
    EXPECT_EQ(palettes.currentId(), ContactPalette::bright().id);
}

TEST_F(ListScreen, OnlyOwnPalettesDeleteAndDeletingTheOneInUseMarksBright) {
    const ContactPalette kept = waitForTask(palettes.keep(gardenPalette()));
    open(false);
    EXPECT_TRUE(marked(kept.name));
    // Only the own palette's row has a delete button.
    const QList<QPushButton*> buttons = list()->findChildren<QPushButton*>();
    ASSERT_EQ(std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->accessibleName() == "Delete"; }),
              1);
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.shows("Delete " + kept.name + "?"));
    ASSERT_TRUE(probe.click("Keep", QAccessible::Button));
    Deferred::drain();
    EXPECT_EQ(palettes.own().size(), 1);
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.shows("Keep"));
    // The question's "Delete", not the row's bin of the same name.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->accessibleName() == "Delete" && !list()->isAncestorOf(button)) button->click();
    ASSERT_TRUE(probe.waitFor([&] { return palettes.own().isEmpty(); }));
    Deferred::drain();
    EXPECT_TRUE(marked("Bright"));
    EXPECT_FALSE(probe.find(kept.name, QAccessible::RadioButton));
}

TEST_F(ListScreen, PastingKeepsAPaletteLineUnderAFreeNameAndOtherTextShowsTheBanner) {
    waitForTask(palettes.keep(gardenPalette()));
    open(false);
    TextClipboard::put(gardenPalette().carriedIn("Look at these"));
    ASSERT_TRUE(probe.click("Paste a palette", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return palettes.own().size() == 2; }));
    const ContactPalette pasted = palettes.own().last();
    EXPECT_NE(pasted.name, "Garden");
    EXPECT_EQ(pasted.colours, gardenPalette().colours);
    EXPECT_EQ(palettes.currentId(), pasted.id);
    EXPECT_TRUE(NotificationBar::showing(pasted.name + " is your palette now."));
    EXPECT_TRUE(probe.waitFor([&] { return marked(pasted.name); }));

    TextClipboard::put("just words");
    ASSERT_TRUE(probe.click("Paste a palette", QAccessible::Button));
    EXPECT_TRUE(NotificationBar::showing("Nothing to paste: copy a palette from a post first."));
    EXPECT_EQ(palettes.own().size(), 2);
}

TEST_F(ListScreen, NewPaletteOpensTheEditorOnTheFirstColourInUse) {
    open(false);
    ASSERT_TRUE(probe.click("New palette", QAccessible::Button));
    auto* editor = window.findChild<ContactPaletteEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->edited().name, "My palette");
    EXPECT_TRUE(editor->edited().id.isEmpty());
    EXPECT_EQ(editor->edited().colours, QList<PaletteColour>{ContactPalette::bright().colours.first()});
    EXPECT_FALSE(editor->saveButton());
}

}  // namespace
}  // namespace velto
