/*
 * Checks two text controls against the clock and the theme. One test moves virtual time past
 * refreshes and a phase change while its window is shown and hidden; the other lays two names in a
 * narrow column and reads back their font, colour and visible lines.
 */
#include "toolkit_core/src/clock.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/live_updated_text.h"
#include "ui/src/controls/velto_name_text.h"
#include "words/src/velto_when.h"
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

TEST(LiveUpdatedText, RenewsItselfEveryFiveSecondsOnlyWhileShown) {
    VirtualTime time;  // starts on a 15-second boundary of an even phase
    // Thirty seconds back at the start, so after 10s and 5s more the line reads 30 + 15 = 45
    // seconds, just as the first 15-second phase ends.
    const Timestamp updatedAt = Timestamp::fromMillis(Clock::nowUtc().millis() - 30000);
    QWidget window;
    auto* line = new LiveUpdatedText(updatedAt, std::nullopt, &window);
    window.show();
    EXPECT_EQ(line->text(), velto_when::liveUpdatedWords(updatedAt));
    EXPECT_FALSE(line->text().contains("ago")) << "the even phase shows the clock";

    time.advance(10s);
    EXPECT_FALSE(line->text().contains("ago")) << "still the even phase";
    time.advance(5s);
    EXPECT_EQ(line->text(), "Updated 45 seconds ago");

    window.hide();
    // At 35s the phase is even again and the words differ from the odd phase's, so the unchanged
    // text shows that no renewal ran.
    time.advance(20s);
    EXPECT_EQ(line->text(), "Updated 45 seconds ago") << "a hidden line is not renewed";
    window.show();
    EXPECT_EQ(line->text(), velto_when::liveUpdatedWords(updatedAt)) << "shown again, it is current at once";
}

TEST(VeltoNameText, OneBoldLineCutWithAnEllipsisInTheGivenColour) {
    QWidget window;
    const Theme theme = AppTheme::light();
    Theme::provide(&window, theme);
    auto* column = new QVBoxLayout(&window);
    auto* plain = new VeltoNameText("Ada Lovelace", std::nullopt, std::nullopt, &window);
    auto* coloured = new VeltoNameText("Grace Brewster Murray Hopper of the United States Navy", QColor(0xFF00897B),
                                       theme.text.titleMedium, &window);
    column->addWidget(plain);
    column->addWidget(coloured);
    // The fixed 160 pixels, less the layout's margins, are too narrow for the longer name, which
    // forces the cut.
    window.setFixedWidth(160);
    window.show();

    EXPECT_EQ(plain->font().weight(), QFont::Bold);
    EXPECT_EQ(plain->font().pixelSize(), int(theme.text.bodyLarge.size));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), theme.scheme.onSurface);
    EXPECT_EQ(plain->shownText(), "Ada Lovelace");

    EXPECT_EQ(coloured->font().pixelSize(), int(theme.text.titleMedium.size));
    EXPECT_EQ(coloured->palette().color(QPalette::WindowText), QColor(0xFF00897B));
    EXPECT_EQ(coloured->shownLines().size(), 1);
    EXPECT_TRUE(coloured->shownText().endsWith(QChar(0x2026)));
}
