// The colour sheet over a test store: what it shows for a contact with no colour, a palette
// colour and one from elsewhere, and how a tap chooses and closes it.
#include "device_contacts/src/ui/contact_colour_sheet.h"

#include "device_contacts/src/contact_colours.h"
#include "palette_screen.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include "ui/src/velto_colours.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

QStringList labelsOf(const QList<VeltoColourSwatch*>& swatches) {
    QStringList labels;
    for (VeltoColourSwatch* swatch : swatches) labels << swatch->look().label;
    return labels;
}

// Answers a list and not a single label, so that two selected swatches, or none, fail the
// comparison.
QStringList chosenOf(const QList<VeltoColourSwatch*>& swatches) {
    QStringList labels;
    for (VeltoColourSwatch* swatch : swatches)
        if (swatch->look().chosen) labels << swatch->look().label;
    return labels;
}

// "Automatic" takes swatch 0, so the palette's colour i sits at swatch i + 1. The tests count on
// this when they click by index.
QStringList brightLabels() {
    QStringList labels{QStringLiteral("Automatic")};
    for (const PaletteColour& colour : ContactPalette::bright().colours) labels << colour.name;
    return labels;
}

// The real colours, store and palettes work together here, so a tap is followed all the way to
// what is stored. The lifecycle stands before the colours because they are constructed with it.
struct SheetScreen : testing_support::PaletteScreen {
    AppLifecycle lifecycle;
    ContactColours colours{prefs, store, palettes, lifecycle};
    // Its key in the store is "n:5550100200": the normal form drops the plus sign and the leading
    // 1.
    const QStringList numbers{QStringLiteral("+15550100200")};
    int done = 0;

    // The sheet's content on the window's page, without the sheet around it.
    ContactColourSheet* content() {
        // The callback counts and closes nothing, so the sheet is still there after a choice and
        // its redrawn swatches can be read.
        auto* sheet = new ContactColourSheet(QString("a1"), "Ann Bell", numbers, [this] { ++done; }, colours,
                                             palettes, home);
        sheet->show();
        return sheet;
    }
    // Reads the store itself and not the colours object, to show that a choice was really written.
    QMap<QString, QString> chosenStore() { return waitForTask(store.read(ContactColours::chosenSpace)); }
    QColor raised() const {
        const ColorScheme& s = Theme::of(home).scheme;
        return s.surfaceContainerHighest.value_or(s.surface);
    }
};

TEST_F(SheetScreen, WithNoColourAutomaticIsSelectedAndAPaletteColourIsChosenUnderEveryKey) {
    ContactColourSheet* sheet = content();
    EXPECT_EQ(sheet->findChild<ElidedText*>("colourSheetTitle")->text(), "Colour for Ann Bell");
    EXPECT_TRUE(probe.shows("Their name, picture and bubbles. Kept on this phone."));
    EXPECT_TRUE(probe.shows("Hi! See you at six?"));
    EXPECT_TRUE(probe.widget("Palettes", QAccessible::Button));
    EXPECT_TRUE(probe.widget("Edit palette", QAccessible::Button));
    EXPECT_EQ(labelsOf(sheet->swatches()), brightLabels());
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({"Automatic"}));

    const PaletteColour pick = ContactPalette::bright().colours[3];
    // Swatch 4 is the palette's colour 3, since "Automatic" comes first.
    QTest::mouseClick(sheet->swatches()[4], Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return done == 1; }));
    // One tap writes the same pair under the contact's id and under its number, so either of them
    // alone finds the colour later.
    EXPECT_EQ(chosenStore(), (QMap<QString, QString>{{"id:a1", pick.colour.toText()},
                                                     {"n:5550100200", pick.colour.toText()}}));
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({pick.name}));
}

TEST_F(SheetScreen, AColourFromElsewhereIsTheirsUntilAPaletteColourReplacesIt) {
    // No colour of the bright palette matches this pair, so the sheet has to add a swatch of its
    // own at the end to show what is selected.
    const ContactColour elsewhere = *ContactColour::parse("123456:654321");
    waitForTask(colours.choose(elsewhere, QString("a1"), "Ann Bell", numbers));
    ContactColourSheet* sheet = content();
    EXPECT_EQ(labelsOf(sheet->swatches()), brightLabels() << "Theirs");
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({"Theirs"}));
    EXPECT_EQ(sheet->swatches().last()->look().colour, elsewhere.fill);

    // Swatch 2 is the palette's colour 1. Choosing it replaces the foreign pair, and the extra
    // swatch goes with it.
    QTest::mouseClick(sheet->swatches()[2], Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return done == 1; }));
    EXPECT_EQ(labelsOf(sheet->swatches()), brightLabels());
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({ContactPalette::bright().colours[1].name}));
}

TEST_F(SheetScreen, AChoiceMadeElsewhereWhileOpenRedrawsIt) {
    ContactColourSheet* sheet = content();
    const PaletteColour pick = ContactPalette::bright().colours[5];
    // Written behind the back of the colours object, and under the number's key only. Nothing
    // changes until refreshChosen() reads the store again, and the sheet then has to find the
    // colour by the number, not the id.
    waitForTask(store.write(ContactColours::chosenSpace, "n:5550100200", pick.colour.toText()));
    waitForTask(colours.refreshChosen());
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({pick.name}));
    EXPECT_EQ(sheet->findChild<ElidedText*>("colourSheetTitle")->text(), "Colour for Ann Bell");

    // The palette in use lacks it now: it stays as theirs.
    waitForTask(palettes.use("ocean"));
    EXPECT_EQ(chosenOf(sheet->swatches()), QStringList({"Theirs"}));
    // Redrawing must not be taken for a choice: neither the refresh nor the new palette may call
    // the callback that closes the sheet.
    EXPECT_EQ(done, 0);
}

TEST_F(SheetScreen, ArrowKeysMoveBetweenTheSwatchesAndSpaceChooses) {
    nav->activateWindow();
    // QApplication::focusWidget() answers none while the window is inactive, so the focus checks
    // below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ContactColourSheet* sheet = content();
    sheet->swatches()[0]->setFocus();
    QTest::keyClick(sheet->swatches()[0], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), sheet->swatches()[1]);
    QTest::keyClick(sheet->swatches()[1], Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), sheet->swatches()[0]);
    // Nothing was chosen before, so "Automatic" changes nothing in the store, yet it still has to
    // end the sheet.
    QTest::keyClick(sheet->swatches()[0], Qt::Key_Space);
    ASSERT_TRUE(probe.waitFor([&] { return done == 1; }));
}

// With no id, a blank name and a number too short to normalise there is no key to write under. The
// sheet must close all the same and not wait for a write.
TEST_F(SheetScreen, TheSheetClosesAfterATapEvenWhenNothingIsWritten) {
    bool closed = false;
    // The lambda takes its values as parameters because a coroutine keeps those in its own frame.
    // Captures would belong to the temporary lambda, which is gone once this statement ends.
    startTask("test", [](SheetScreen* screen, bool& closed) -> QCoro::Task<> {
        auto showing = showContactColourSheet(screen->home, std::nullopt, " ", {"12"}, screen->colours, screen->palettes);
        co_await showing;
        closed = true;
    }(this, closed));
    ASSERT_TRUE(probe.waitFor([&] { return window.findChild<ContactColourSheet*>() != nullptr; }));
    ASSERT_TRUE(probe.click("Automatic", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    // An absent entry shows that the space was never written, which is stricter than finding it
    // empty.
    EXPECT_FALSE(prefs.getText(VeltoSharedStore::localPrefix + ContactColours::chosenSpace));
}

}  // namespace
}  // namespace velto
