// The overlay sheet: a sticker or words, the size and the span of the post it shows for.
#include "create/src/ui/create_overlay_sheet.h"
#include "create/src/ui/create_sheet_parts.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/segmented_buttons.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace velto;
using namespace velto::testing_support;

namespace {

struct OverlaySheets : StudioSheet {
    // Two photos of 5 s: a post of 10 s.
    void tenSeconds() {
        project.clips = {CreateClip{.id = QStringLiteral("a"), .kind = ClipKind::photo, .file = QStringLiteral("a.jpg"), .seconds = 5},
                         CreateClip{.id = QStringLiteral("b"), .kind = ClipKind::photo, .file = QStringLiteral("b.jpg"), .seconds = 5}};
    }
    CreateOverlay& words(const QString& text) {
        project.overlays = {CreateOverlay{.id = QStringLiteral("o"), .text = text}};
        return project.overlays.front();
    }
    CreateOverlay& sticker(const QString& emoji) {
        project.overlays = {CreateOverlay{.id = QStringLiteral("s"), .text = emoji, .sticker = true, .size = CreateOverlay::stickerSize}};
        return project.overlays.front();
    }
    QString spanLine() {
        for (const QString& text : probe.texts())
            if (text.startsWith(QStringLiteral("Shows "))) return text;
        return {};
    }
};

}  // namespace

TEST_F(OverlaySheets, TheTimeSpanClampsItsEndsAndAnEndNearThePostsEndIsUnset) {
    tenSeconds();
    struct Case {
        double start;
        std::optional<double> end;
        const char* line;
        double low, high;
    };
    const std::vector<Case> cases = {
        {0, std::nullopt, "Shows 0:00.0 to the end", 0, 10},
        {2.5, 7.25, "Shows 0:02.5 to 0:07.2", 2.5, 7.25},
        {3, 14, "Shows 0:03.0 to 0:10.0", 3, 10},
        {12, std::nullopt, "Shows 0:10.0 to the end", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CreateOverlay& overlay = words(QStringLiteral("Hello"));
        overlay.start = c.start;
        overlay.end = c.end;
        SheetAnswer<bool> answer;
        auto open = answerInto(editOverlay(home, project, overlay, changed()), answer);
        EXPECT_EQ(spanLine(), QString::fromUtf8(c.line));
        RangeSlider* range = shown<RangeSlider>().value(0);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->low(), c.low);
        EXPECT_EQ(range->high(), c.high);
        EXPECT_EQ(overlay.start, c.start) << "the clamp stays on screen";
        EXPECT_EQ(overlay.end, c.end);
        closePages();
    }

    CreateOverlay& overlay = words(QStringLiteral("Hello"));
    SheetAnswer<bool> answer;
    auto open = answerInto(editOverlay(home, project, overlay, changed()), answer);
    RangeSlider* range = shown<RangeSlider>().value(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lowHandle()->accessibleName(), QStringLiteral("Start"));
    EXPECT_EQ(range->highHandle()->accessibleName(), QStringLiteral("End"));
    keys(range->highHandle(), {Qt::Key_Left});  // a step is a hundredth of the post
    ASSERT_TRUE(overlay.end);
    EXPECT_NEAR(*overlay.end, 9.9, 1e-9);
    EXPECT_EQ(spanLine(), QStringLiteral("Shows 0:00.0 to 0:09.9"));
    keys(range->lowHandle(), {Qt::Key_End});
    EXPECT_NEAR(overlay.start, 9.9, 1e-9) << "the start handle stops at the end handle";
    keys(range->highHandle(), {Qt::Key_Right});
    EXPECT_FALSE(overlay.end) << "an end within 0.05 s of the post's end lasts to the end";
    EXPECT_EQ(spanLine(), QStringLiteral("Shows 0:09.9 to the end"));
    EXPECT_EQ(changes, 3);
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, true);
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->overlays, project.overlays);
}

// The studio tidies after every change, removing overlays that start at the post's end: the
// start handle never gets there, and typing afterwards reaches only the overlay being edited.
TEST_F(OverlaySheets, TheStartHandleStopsShortOfTheEndSoNoOtherOverlayIsEdited) {
    enum class Move { drag, endKey };
    for (const bool last : {true, false}) {
        for (const Move move : {Move::drag, Move::endKey}) {
            SCOPED_TRACE(std::string(last ? "last" : "middle") + (move == Move::drag ? ", dragged" : ", End key"));
            tenSeconds();
            project.overlays = {CreateOverlay{.id = QStringLiteral("a"), .text = QStringLiteral("A"), .start = 1},
                                CreateOverlay{.id = QStringLiteral("b"), .text = QStringLiteral("B"), .start = 2},
                                CreateOverlay{.id = QStringLiteral("c"), .text = QStringLiteral("C"), .start = 3}};
            const QString editedId = last ? QStringLiteral("c") : QStringLiteral("b");
            const std::vector<CreateOverlay> before = project.overlays;
            CreateOverlay& edited = project.overlays[last ? 2 : 1];
            SheetAnswer<bool> answer;
            auto open = answerInto(editOverlay(home, project, edited, [this] {
                                       project.tidy();
                                       ++changes;
                                   }),
                                   answer);
            RangeSlider* range = shown<RangeSlider>().value(0);
            ASSERT_TRUE(range);
            if (move == Move::endKey) {
                keys(range->lowHandle(), {Qt::Key_End});
            } else {
                const QPoint from = range->pointOf(range->low());
                QTest::mousePress(range, Qt::LeftButton, {}, from);
                QTest::mouseMove(range, QPoint(range->width() - 1, from.y()));
                QTest::mouseRelease(range, Qt::LeftButton, {}, QPoint(range->width() - 1, from.y()));
            }
            ASSERT_EQ(project.overlays.size(), 3u) << "no overlay was tidied away";
            EXPECT_EQ(project.overlays, before);
            EXPECT_LT(range->low(), 10 - overlayEndGive) << "the handle stops short of the end";

            auto* field = shown<QPlainTextEdit>().value(0);
            ASSERT_TRUE(field);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("!"));
            for (const CreateOverlay& overlay : project.overlays)
                EXPECT_EQ(overlay.text, overlay.id.toUpper() + (overlay.id == editedId ? QStringLiteral("!") : QString()))
                    << overlay.id.toStdString();
            closePages();
        }
    }
}

// Gone from the project by another change (a clip taken out, an undo), the overlay's sheet
// closes by itself and edits nothing.
TEST_F(OverlaySheets, ASheetWhoseOverlayIsGoneClosesByItself) {
    tenSeconds();
    auto* studio = new CreateProjectChanges(home);
    project.overlays = {CreateOverlay{.id = QStringLiteral("a"), .text = QStringLiteral("A")},
                        CreateOverlay{.id = QStringLiteral("b"), .text = QStringLiteral("B")}};
    SheetAnswer<bool> answer;
    auto open = answerInto(editOverlay(home, project, project.overlays.front(), changed()), answer);
    auto* field = shown<QPlainTextEdit>().value(0);
    ASSERT_TRUE(field);
    project.overlays.erase(project.overlays.begin());
    emit studio->changed();
    settleEvents();
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, true) << "nothing left for the studio to remove";
    ASSERT_EQ(project.overlays.size(), 1u);
    EXPECT_EQ(project.overlays.front().text, QStringLiteral("B"));
}

TEST_F(OverlaySheets, WithoutClipsThereIsNoTimeSpan) {
    CreateOverlay& overlay = words(QStringLiteral("Hello"));
    SheetAnswer<bool> answer;
    auto open = answerInto(editOverlay(home, project, overlay, changed()), answer);
    EXPECT_TRUE(probe.shows(QStringLiteral("Drag it on the picture to move it.")));
    EXPECT_TRUE(spanLine().isEmpty());
    EXPECT_TRUE(shown<RangeSlider>().isEmpty());
}

TEST_F(OverlaySheets, OnlyDeleteAnswersFalse) {
    tenSeconds();
    enum class Close { ok, escape, outside, remove };
    for (Close how : {Close::ok, Close::escape, Close::outside, Close::remove}) {
        SCOPED_TRACE(int(how));
        CreateOverlay& overlay = sticker(QStringLiteral("⭐"));
        SheetAnswer<bool> answer;
        auto open = answerInto(editOverlay(home, project, overlay, changed()), answer);
        ASSERT_TRUE(probe.shows(QStringLiteral("Sticker")));
        switch (how) {
        case Close::ok: ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button)); break;
        case Close::escape: probe.press(Qt::Key_Escape); break;
        case Close::outside: QTest::mouseClick(modal()->barrier(), Qt::LeftButton, {}, QPoint(5, 5)); break;
        case Close::remove: ASSERT_TRUE(probe.click(QStringLiteral("Delete"), QAccessible::Button)); break;
        }
        settleEvents();
        ASSERT_TRUE(answer.done);
        EXPECT_EQ(answer.value, how != Close::remove);
        closePages();
    }
}

TEST_F(OverlaySheets, AStickerChoosesItsEmojiAndWordsTheirColourAndStyle) {
    tenSeconds();
    CreateOverlay& emoji = sticker(QStringLiteral("\u2764\uFE0F"));
    {
        SheetAnswer<bool> answer;
        auto open = answerInto(editOverlay(home, project, emoji, changed()), answer);
        const QList<Chip*> chips = shown<Chip>();
        ASSERT_EQ(chips.size(), 36);
        QStringList chosen;
        for (Chip* chip : chips)
            if (chip->isSelected()) chosen << chip->label();
        EXPECT_EQ(chosen, QStringList({QStringLiteral("\u2764\uFE0F")}));
        ASSERT_TRUE(probe.click(QStringLiteral("🐱")));
        EXPECT_EQ(emoji.text, QStringLiteral("🐱"));
        CreateSlider* size = shown<CreateSlider>().value(0);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->valueText(), QStringLiteral("12"));
        keys(size->slider(), {Qt::Key_End});
        EXPECT_NEAR(emoji.size, 0.4, 1e-9) << "a sticker grows to 0.4";
        closePages();
    }

    CreateOverlay& overlay = words(QString());
    overlay.colour = 0xFFFDD835;
    overlay.style = OverlayStyle::outline;
    changes = 0;
    SheetAnswer<bool> answer;
    auto open = answerInto(editOverlay(home, project, overlay, changed()), answer);
    settleEvents();
    auto* field = find<QPlainTextEdit>(QStringLiteral("Words"), QAccessible::EditableText);
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field) << "empty words have the focus";
    EXPECT_TRUE(probe.shows(QStringLiteral("Text")));
    EXPECT_EQ(chosenSwatches(shown<CreateColourRow>().value(0)), QStringList({QStringLiteral("Yellow")}));
    SegmentedButtons* styles = shown<SegmentedButtons>().value(0);
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->selected(), 2);
    EXPECT_EQ(styles->segment(2)->text(), QStringLiteral("Outline")) << "no check mark on the chosen style";
    QTest::keyClicks(field, QStringLiteral("Hi"));
    EXPECT_EQ(overlay.text, QStringLiteral("Hi"));
    ASSERT_TRUE(probe.click(QStringLiteral("Box")));
    EXPECT_EQ(overlay.style, OverlayStyle::box);
    ASSERT_TRUE(probe.click(QStringLiteral("Teal"), QAccessible::Button));
    EXPECT_EQ(overlay.colour, 0xFF00897Bu);
    keys(shown<CreateSlider>().value(0)->slider(), {Qt::Key_End});
    EXPECT_NEAR(overlay.size, 0.15, 1e-9) << "words grow to 0.15";
    EXPECT_EQ(changes, 5);
    ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button));
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->overlays.front(), overlay);
}
