// The palette card of a post over a test palette store: its colour count, keeping the palette
// under a free name, and copying its line for the palette list to paste.
#include "broadcast/src/ui/broadcast_palette_card.h"

#include "app/device_contacts/test/palette_screen.h"
#include "device_contacts/src/ui/contact_palette_list.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/text_clipboard.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Colours alternate between two values by index: postedPalette(3) gives Tone 1, Tone 2 and Tone 3,
// where the first and third share a value. Each parse result is dereferenced directly, so both
// literals must stay ones that ContactColour::parse accepts.
ContactPalette postedPalette(int colours) {
    ContactPalette palette;
    palette.name = QStringLiteral("Sunset");
    for (int i = 0; i < colours; ++i)
        palette.colours.append({QStringLiteral("Tone %1").arg(i + 1), *ContactColour::parse(i % 2 ? "F2D49B:8A6A2A" : "E57373:B71C1C")});
    return palette;
}

struct PaletteCardTest : PaletteScreen {
    BroadcastPaletteCard* place(const ContactPalette& palette) {
        auto* card = new BroadcastPaletteCard(palette, palettes, home);
        card->setGeometry(0, 0, 360, 200);
        card->show();
        return card;
    }
};

}  // namespace

TEST_F(PaletteCardTest, TheCountSaysColourForOneAndColoursForMore) {
    EXPECT_EQ(BroadcastPaletteCard::colourCount(1), "1 colour");
    EXPECT_EQ(BroadcastPaletteCard::colourCount(12), "12 colours");
    place(postedPalette(12));
    EXPECT_TRUE(probe.shows("Sunset"));
    EXPECT_TRUE(probe.shows("12 colours"));
}

TEST_F(PaletteCardTest, UsingItTwiceKeepsTwoCopiesUnderFreeNames) {
    waitForTask(palettes.load());
    // The kept name differs from the posted one only in case, yet the first press below must land
    // on "Sunset 2": a name counts as taken whatever its case.
    waitForTask(palettes.keep(postedPalette(1).copyWith({.name = QStringLiteral("sunset")})));
    place(postedPalette(1));
    for (const QString& expected : {QStringLiteral("Sunset 2"), QStringLiteral("Sunset 3")}) {
        // Read before the click, because keeping a palette finishes later; growth by exactly one
        // is the sign that this press was stored, and only then is the current palette compared.
        const qsizetype before = palettes.own().size();
        ASSERT_TRUE(probe.click("Use this palette", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return palettes.own().size() == before + 1; }));
        EXPECT_EQ(palettes.current().name, expected) << "the kept copy is in use";
        EXPECT_TRUE(probe.waitFor([&] {
            return NotificationBar::lastLoggedText() == expected + " is among your palettes now, and in use in your Velto apps.";
        })) << NotificationBar::lastLoggedText().toStdString();
    }
}

TEST_F(PaletteCardTest, CopyPutsTheLineOnTheClipboardForThePaletteListToPaste) {
    waitForTask(palettes.load());
    const ContactPalette posted = postedPalette(3);
    place(posted);
    ASSERT_TRUE(probe.click("Copy", QAccessible::Button));
    EXPECT_EQ(TextClipboard::read(), posted.toWire());
    EXPECT_TRUE(NotificationBar::showing("Palette copied: paste it under Palettes in a colour sheet, or send it to someone."));

    // Started, not waited for, as the test must go on clicking in the sheet while this coroutine
    // is pending. Host and store come in as parameters, which the coroutine frame keeps; captures
    // would live in the temporary lambda and be gone after the first suspension.
    startTask("test", [](const QWidget* host, ContactPalettes& store) -> QCoro::Task<> {
        co_await showContactPalettes(host, false, store);
    }(home, palettes));
    ASSERT_TRUE(probe.waitFor([&] { return window.findChild<ContactPaletteList*>() != nullptr; }));
    ASSERT_TRUE(probe.click("Paste a palette", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return palettes.own().size() == 1; }));
    // The store held nothing before the paste, so the name is free and gets no number.
    EXPECT_EQ(palettes.own().first().name, "Sunset");
    EXPECT_EQ(palettes.own().first().colours, posted.colours);
}
