// The colour code format, the colour sliders' code field and strips, and the overlay-text
// sheet's answers and letter colours.
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/overlay_text_sheet.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

TEST(ColourCode, HexAndParseHexRoundTrip) {
    EXPECT_EQ(VeltoColourSliders::hex(QColor(0, 0, 255)), "0000FF");
    EXPECT_EQ(VeltoColourSliders::hex(QColor(0x12, 0xAB, 0x34, 10)), "12AB34") << "alpha is never written";
    // "#F0a" has each digit doubled to give FF00AA, and spaces at the ends are dropped. Five
    // digits, letters past F, a second "#" and an empty text give no colour.
    struct Case {
        QString in;
        std::optional<QRgb> out;
    } cases[] = {{"#F0a", 0xFFFF00AA}, {"  12ab34 ", 0xFF12AB34}, {"#12345", std::nullopt},
                 {"GGGGGG", std::nullopt}, {"##123456", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<QColor> parsed = VeltoColourSliders::parseHex(c.in);
        // Both sides must agree on whether there is a colour before either one is read below.
        ASSERT_EQ(parsed.has_value(), c.out.has_value()) << c.in.toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->rgba(), *c.out) << c.in.toStdString();
        }
    }
    // All of these are opaque. hex leaves alpha out, so a translucent colour could not come back
    // the same.
    for (QRgb rgb : {0xFF000000u, 0xFFFFFFFFu, 0xFF1E88E5u, 0xFF0A0B0Cu})
        EXPECT_EQ(VeltoColourSliders::parseHex(VeltoColourSliders::hex(QColor::fromRgba(rgb)))->rgba(), rgb);
}

TEST(ColourSliders, TheCodeFieldReportsOnlyWholeCodesAndKeepsWhatWasTyped) {
    std::vector<HslColour> reported;
    VeltoColourSliders sliders(HslColour{200, 0.5, 0.5}, [&](HslColour c) { reported.push_back(c); });
    sliders.show();
    QLineEdit* code = sliders.codeField();
    // With the old code selected, typing replaces it. "12" is not a whole code and reports
    // nothing; the third digit makes "123", a short code for 112233, and gives the one report.
    code->selectAll();
    QTest::keyClicks(code, "12");
    EXPECT_TRUE(reported.empty());
    QTest::keyClicks(code, "3");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(VeltoColourSliders::hex(reported[0].toColor()), "112233");

    code->setText("#abc");
    // "#abc" already means AABBCC, so the field keeps it as typed. The next colour differs from
    // what the field says, so the text is rewritten.
    sliders.setColour(HslColour::of(QColor(0xAA, 0xBB, 0xCC)));
    EXPECT_EQ(code->text(), "#abc");
    sliders.setColour(HslColour{360, 1, 0.5});
    EXPECT_EQ(code->text(), "FF0000");
    ScreenProbe probe(&sliders);
    // The slider counts tenths of a degree and ends at 3599. A hue of 360 is held there, while the
    // code still reads as pure red.
    EXPECT_EQ(qobject_cast<QSlider*>(probe.widget("Colour", QAccessible::Slider))->value(), 3599) << "359.9 degrees";
}

// On a box the colour fills the box and the letters turn black or white, whichever stands out.
// Without a box the letters have the colour itself, as in the last case.
TEST(TextChoice, LettersOnABoxTakeTheContrastingColour) {
    EXPECT_EQ((TextChoice{"t", QColor(0xFFFDD835), true, 1}).ink(), QColor(Qt::black));
    EXPECT_EQ((TextChoice{"t", QColor(0xFF1E88E5), true, 1}).ink(), QColor(Qt::white));
    EXPECT_EQ((TextChoice{"t", QColor(Qt::white), true, 1}).ink(), QColor(Qt::black));
    EXPECT_EQ((TextChoice{"t", QColor(Qt::white), false, 1}).ink(), QColor(Qt::white));
}

namespace {

struct TextSheetTest : ::testing::Test {
    VirtualTime time;
    Navigator nav;
    // The outer optional is empty until the sheet has answered. The inner one is empty when the
    // answer is none, as after Cancel.
    std::optional<std::optional<TextChoice>> answer;
    TextSheetTest() {
        Navigator::setRoot(&nav);
        nav.resize(480, 900);
        nav.show();
        nav.open(PageRoute::of([] { return new QLabel("Photo"); }));
    }
    // The sheet is opened by a task that waits for the answer, so the event loop must settle
    // before the sheet can be looked up. A start value makes it a change of an existing text.
    TextEntrySheet* open(std::optional<TextChoice> start = std::nullopt) {
        startOwnedTask(&nav, "text", [this, start]() -> QCoro::Task<> { answer = co_await askForText(&nav, start); });
        settleEventLoop();
        return nav.findChild<TextEntrySheet*>();
    }
    ScreenProbe probe() { return ScreenProbe(&nav); }
};

}  // namespace

TEST_F(TextSheetTest, ANewBlankTextIsNoneButAClearedChangeAnswersAnEmptyText) {
    TextEntrySheet* sheet = open();
    ASSERT_TRUE(probe().shows("Add text"));
    sheet->field()->setPlainText("   ");
    probe().click("OK");
    settleEventLoop();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);

    // Cleared so that the check below cannot pass on the first sheet's answer.
    answer.reset();
    sheet = open(TextChoice{"Hello", QColor(0xFF1E88E5), true, 2});
    ASSERT_TRUE(probe().shows("Change the text"));
    sheet->field()->clear();
    probe().click("OK");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    // Only the words are gone; the colour, box and size stay as they were given.
    EXPECT_EQ(**answer, (TextChoice{"", QColor(0xFF1E88E5), true, 2}));
}

TEST_F(TextSheetTest, RemoveAnswersAnEmptyPlainTextAndCancelNone) {
    open(TextChoice{"Hi", QColor(0xFFE53935), true, 2.5});
    probe().click("Remove");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    // Remove keeps the colour but turns the box off and sets the size back to 1, unlike clearing
    // the field and pressing OK.
    EXPECT_EQ(**answer, (TextChoice{"", QColor(0xFFE53935), false, 1.0}));

    answer.reset();
    open();
    probe().click("Cancel");
    settleEventLoop();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

TEST_F(TextSheetTest, TheSizeIsHeldForThePreviewOnlyAndColoursAreChosenByTapping) {
    TextEntrySheet* sheet = open(TextChoice{"Hey", QColor(0xFF123456), false, 1});
    ScreenProbe p = probe();
    for (QRgb rgb : TextEntrySheet::colours())
        EXPECT_EQ(p.widget("Colour " + VeltoColourSliders::hex(QColor::fromRgba(rgb)))->accessibleDescription(), "")
            << "a colour outside the nine shows no circle chosen";
    // The slider works in hundredths, so 300 is size 3. The preview stops at 1.6 times its base of
    // 22, while the answer below still has the full 3.0.
    qobject_cast<QSlider*>(p.widget("Size", QAccessible::Slider))->setValue(300);
    EXPECT_DOUBLE_EQ(sheet->previewSize(), 22 * 1.6);
    p.click("Colour FDD835");
    // The start value had no box, so this click turns it on. The letters on the yellow just chosen
    // then become black.
    QTest::mouseClick(sheet->findChild<ToggleSwitch*>(), Qt::LeftButton);
    EXPECT_EQ(sheet->current().ink(), QColor(Qt::black));
    sheet->field()->setPlainText(QString(QChar(0x2764)) + " you");
    // U+FE0F after the heart asks for its emoji form in place of the plain text sign. The sheet
    // adds it while the text is being edited.
    EXPECT_EQ(sheet->field()->toPlainText(), QString(QChar(0x2764)) + QChar(0xFE0F) + " you") << "typed text is coloured";
    p.click("OK");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->size, 3.0);
    EXPECT_EQ((*answer)->colour, QColor(0xFFFDD835));
    EXPECT_TRUE((*answer)->boxed);
}
