/*
 * Builds RecordingCard and LiveWords in a plain window and checks what they show, offer and
 * report. CardSetup supplies the card's callbacks and notes in its own fields what they were
 * called with; a test sets the words, clicks a label or chooses a menu row by its id, and then
 * reads those fields. LiveWords is judged by its visibility and text, and by a picture of its
 * lines for the cut at six and the fade.
 */
#include "screen_probe.h"

#include "sound_recorder/src/ui/live_words.h"
#include "sound_recorder/src/ui/recording_card.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"

#include <QPushButton>
#include "toolkit/src/ui/elided_text.h"

#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velto;

namespace {

struct CardSetup {
    VirtualTime time;
    QWidget window;
    QStringList told;
    QStringList copied;
    int transcribes = 0;
    bool clipboardFails = false;
    QString name = QStringLiteral("Voice note");
    int width = 420;

    // The window owns the card and keeps earlier ones when a test makes several. The callbacks
    // capture this, so the setup must stay in place for as long as its cards are used.
    RecordingCard* make(RecordingWords words, bool withDelete = true) {
        // Designated initialisers have to follow the order in which the fields are declared.
        RecordingCard::Setup setup{
            .name = name,
            .details = QStringLiteral("Today 10:42 · 0:12"),
            .file = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
            .tell = [this](const QString& sentence) { told.append(sentence); },
            .words = std::move(words),
            .onTranscribe = [this] { ++transcribes; },
            .saveLabel = QStringLiteral("Save to phone"),
            .copy = [this](const QString& text) {
                // The flag is read at each copy, so a test can make the clipboard fail after the
                // card was built.
                if (clipboardFails) throw std::runtime_error("the clipboard is locked");
                copied.append(text);
            },
        };
        // Left unset otherwise, which is what takes the Delete row out of the menu.
        if (withDelete) setup.onDelete = []() -> QCoro::Task<> { co_return; };
        auto* card = new RecordingCard(std::move(setup), &window);
        window.resize(width, 400);
        // The window has no layout, so the card has to be given its size by hand.
        card->resize(width, 400);
        window.show();
        return card;
    }
    static QStringList labels(const RecordingCard& card) {
        QStringList labels;
        for (const RecordingCard::MenuRow& row : card.menuRows()) labels.append(row.label);
        return labels;
    }
};

}  // namespace

TEST(RecordingCard, BusyWithAPercentShowsItOverItsBarAndTheFirstRowIsDisabled) {
    CardSetup setup;
    RecordingCard* card = setup.make({.text = std::nullopt, .busy = true, .percent = 37});
    ScreenProbe probe(card);
    EXPECT_TRUE(probe.shows(QStringLiteral("The transcriber is writing it down… 37%")));
    auto* bar = card->findChild<LinearProgress*>();
    ASSERT_TRUE(bar);
    // The bar takes a fraction: 37 percent is 0.37.
    EXPECT_EQ(bar->value(), std::optional(0.37));
    const std::vector<RecordingCard::MenuRow> rows = card->menuRows();
    EXPECT_EQ(rows[0].label, QStringLiteral("Transcribe"));
    EXPECT_FALSE(rows[0].enabled);
    // Choosing the row by its id must respect its disabled state too, or a second transcription
    // could be asked for while one is running.
    card->choose(QStringLiteral("transcribe"));
    EXPECT_EQ(setup.transcribes, 0);

    // Without a figure the bar runs without a value.
    card->setWords({.text = std::nullopt, .busy = true, .percent = 0});
    // A percent of 0 counts as no figure yet, so the sentence carries no number and the bar does
    // not stand at zero.
    setup.time.advance(std::chrono::milliseconds(0));
    EXPECT_TRUE(probe.shows(QStringLiteral("The transcriber is writing it down…")));
    EXPECT_TRUE(card->findChild<LinearProgress*>()->isIndeterminate());
}

TEST(RecordingCard, MenuRowsFollowTheWordsAndTheDeleteCallback) {
    CardSetup setup;
    RecordingCard* withWords = setup.make({.text = QStringLiteral("see you at noon")});
    EXPECT_EQ(CardSetup::labels(*withWords),
              QStringList({"Transcribe again", "Copy all the text", "Edit", "Rename", "Save to phone", "Share", "Delete"}));
    RecordingCard* without = setup.make({.text = std::nullopt}, false);
    // Without words there is nothing to copy and nothing to do again: the copy row is gone and the
    // first row reads Transcribe.
    EXPECT_EQ(CardSetup::labels(*without), QStringList({"Transcribe", "Edit", "Rename", "Save to phone", "Share"}));
    RecordingCard* undeletable = setup.make({.text = QStringLiteral("see you at noon")}, false);
    EXPECT_EQ(CardSetup::labels(*undeletable).size(), 6);
    EXPECT_FALSE(CardSetup::labels(*undeletable).contains(QStringLiteral("Delete")));
    // Text made only of spaces is not empty, yet it must not bring the copy row.
    RecordingCard* blank = setup.make({.text = QStringLiteral("   ")}, false);
    EXPECT_FALSE(CardSetup::labels(*blank).contains(QStringLiteral("Copy all the text")));
    EXPECT_FALSE(CardSetup::labels(*blank).contains(QStringLiteral("Delete")));
}

TEST(RecordingCard, BlankWordsAreNothingItCouldMakeOutWithoutCopyOrShare) {
    CardSetup setup;
    RecordingCard* card = setup.make({.text = QStringLiteral("   ")});
    ScreenProbe probe(card);
    EXPECT_TRUE(probe.shows(QStringLiteral("(nothing it could make out)")));
    EXPECT_FALSE(probe.shows(QStringLiteral("Copy all the text")));
    ASSERT_TRUE(probe.click(QStringLiteral("Show all the words")));
    EXPECT_TRUE(card->isOpen());
    EXPECT_TRUE(probe.shows(QStringLiteral("Edit")));
    // Only the opened card lacks Share here; the menu lists it even for a card without words.
    EXPECT_FALSE(probe.shows(QStringLiteral("Share")));
}

TEST(RecordingCard, CopyTellsTheCountAndAFailedClipboardTellsWhy) {
    CardSetup setup;
    RecordingCard* card = setup.make({.text = QStringLiteral(" see  you\tsoon ")});
    ScreenProbe probe(card);
    ASSERT_TRUE(probe.click(QStringLiteral("Copy all the text")));
    // The clipboard gets the text untouched, with its outer spaces and its tab, while the count
    // told to the user sees three words in it.
    EXPECT_EQ(setup.copied, QStringList{QStringLiteral(" see  you\tsoon ")});
    setup.clipboardFails = true;
    // The same copy is reached through the menu this time. What the clipboard throws must end up
    // in the sentence told and not escape from the card.
    card->choose(QStringLiteral("copy"));
    EXPECT_EQ(setup.told, QStringList({QStringLiteral("Copied the whole transcription: 3 words"),
                                       QStringLiteral("Could not copy it: the clipboard is locked")}));
}

TEST(RecordingCard, TranscribeOpensTheWordsAndCallsBack) {
    CardSetup setup;
    RecordingCard* card = setup.make({.text = std::nullopt, .failed = true});
    ScreenProbe probe(card);
    EXPECT_TRUE(probe.shows(QStringLiteral("The transcriber could not write this one down.")));
    ASSERT_TRUE(probe.click(QStringLiteral("Transcribe")));
    EXPECT_EQ(setup.transcribes, 1);
    EXPECT_TRUE(card->isOpen());
}

TEST(RecordingCard, ALongNameIsCutOnOneLineAndReadWhole) {
    CardSetup setup;
    setup.name = QStringLiteral("Interview with the harbour master about the winter storms and the new pier");
    // Name and width are read by make, so both have to be set before it.
    setup.width = 300;
    RecordingCard* card = setup.make({.text = std::nullopt});
    QPushButton* nameBox = nullptr;
    // The button is found by its accessible name, which has to stay whole while the visible text
    // is cut.
    for (auto* button : card->findChildren<QPushButton*>())
        if (button->accessibleName() == setup.name) nameBox = button;
    ASSERT_TRUE(nameBox);
    EXPECT_TRUE(nameBox->text().endsWith(QStringLiteral("…")));
    // Without the ellipsis the text must be a true beginning of the name, which rules out a cut in
    // the middle.
    EXPECT_TRUE(setup.name.startsWith(nameBox->text().chopped(1)));
    EXPECT_EQ(nameBox->toolTip(), setup.name);
    EXPECT_LE(nameBox->mapTo(card, QPoint(nameBox->width(), 0)).x(), card->width());
    // Less than two lines of text plus any padding: a name wrapped onto a second line would be
    // taller.
    EXPECT_LE(nameBox->height(), nameBox->fontMetrics().height() * 2);

    // A short name shows whole.
    setup.name = QStringLiteral("Voice note");
    RecordingCard* shortOne = setup.make({.text = std::nullopt});
    QStringList texts;
    for (auto* button : shortOne->findChildren<QPushButton*>()) texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Voice note")));
}

// Seven lines of words: six show, and the sixth fades out towards its end.
TEST(LiveWords, SevenLinesShowSixTheLastFadingOut) {
    VirtualTime time;
    QWidget window;
    window.setAutoFillBackground(true);
    auto* words = new LiveWords(Qt::AlignLeft, &window);
    words->setFixedWidth(300);
    window.resize(300, 600);
    // Words are added until they would measure at least 2400 pixels on a single line, eight times
    // the width of 300, so six lines cannot hold them.
    QString text;
    while (QFontMetrics(words->findChild<ElidedText*>()->font()).horizontalAdvance(text) < 300 * 8) text += "mmm mmm ";
    words->setWords(text);
    window.show();
    auto* lines = words->findChild<ElidedText*>();
    ASSERT_TRUE(lines);
    // Picture pixels are compared directly with font metrics below, which needs a device pixel
    // ratio of 1.
    const QImage shot = lines->grab().toImage();
    const int spacing = lines->fontMetrics().lineSpacing();
    EXPECT_EQ(shot.height(), 6 * spacing);
    // The bottom right corner lies where the last line has faded out, so it gives the background
    // colour.
    const QColor ground = shot.pixelColor(shot.width() - 1, shot.height() - 1);
    // How much ink a band of the picture holds.
    auto ink = [&](int line, int fromX, int toX) {
        // Ink is the summed difference in lightness from the background, so it works for dark text
        // on light and light on dark. The bands are compared with each other, which avoids fixed
        // amounts that would change with the font.
        double sum = 0;
        for (int y = line * spacing; y < (line + 1) * spacing; ++y)
            for (int x = fromX; x < toX; ++x) sum += std::abs(shot.pixelColor(x, y).lightnessF() - ground.lightnessF());
        return sum;
    };
    const int w = shot.width();
    // The third quarter is measured and not the last, because wrapping may leave the end of a full
    // line empty.
    for (int line = 0; line < 5; ++line) EXPECT_GT(ink(line, w / 2, w * 3 / 4), 0.6 * ink(line, 0, w / 4)) << line;
    // The sixth line begins about as strong as the first, is weaker in its third quarter and
    // nearly gone in its last: at a width of 300 these are the bands 0 to 75, 150 to 225 and 225
    // to 300.
    EXPECT_GT(ink(5, 0, w / 4), 0.6 * ink(0, 0, w / 4));
    EXPECT_LT(ink(5, w / 2, w * 3 / 4), 0.8 * ink(0, w / 2, w * 3 / 4));
    EXPECT_LT(ink(5, w * 3 / 4, w), 0.3 * ink(5, 0, w / 4));
}

TEST(LiveWords, ShowsNothingUntilWordsAndCutsALongText) {
    VirtualTime time;
    QWidget window;
    auto* words = new LiveWords(Qt::AlignLeft, &window);
    window.show();
    // The window is already shown, so the words are hidden by their own doing and not by a hidden
    // parent.
    EXPECT_FALSE(words->isVisible());
    words->setWords(QString(60, u'a') + QString(240, u'b'));
    EXPECT_TRUE(words->isVisible());
    EXPECT_EQ(words->shown(), QStringLiteral("…") + QString(240, u'b'));
    words->setWords(QString());
    EXPECT_FALSE(words->isVisible());
}
