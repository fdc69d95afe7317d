// The clip sheets: the text screen, the cut, a clip's settings and its filter.
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_sheet_parts.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/ui/toggle_switch.h"

#include <QPlainTextEdit>

using namespace velto;
using namespace velto::testing_support;

namespace {

using ClipSheets = StudioSheet;

CreateClip photoClip() { return CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg"), .seconds = 5}; }
CreateClip videoClip() {
    return CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("v.mp4"), .sourceLength = 8,
                      .trimStart = 1, .trimEnd = 5};
}
CreateClip textClip(const QString& words) {
    return CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = words};
}

QStringList chosenChips(const QList<Chip*>& chips) {
    QStringList labels;
    for (Chip* chip : chips)
        if (chip->isSelected()) labels << chip->label();
    return labels;
}

}  // namespace

TEST_F(ClipSheets, SlidersShowTheModelClampedAndMoveByTheirSteps) {
    enum class Sheet { textScreen, settings };
    enum class Field { seconds, volume, textSize };
    struct Case {
        Sheet sheet;
        ClipKind kind;
        const char* label;
        Field field;
        double start;
        std::vector<Qt::Key> keys;
        double value;  // the model afterwards
        const char* text;
        double shown;  // where the slider stands
    };
    const std::vector<Case> cases = {
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 0.005, {}, 0.005, "Off", 0},
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 1.0, {}, 1.0, "100%", 1.0},
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 2.0, {}, 2.0, "200%", 2.0},
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 3.0, {}, 3.0, "300%", 2.0},
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 1.0, {Qt::Key_Right}, 1.1, "110%", 1.1},
        {Sheet::settings, ClipKind::video, "Its sound", Field::volume, 1.0, {Qt::Key_Home}, 0, "Off", 0},
        {Sheet::settings, ClipKind::photo, "Shows for", Field::seconds, 0.2, {}, 0.2, "0.2 s", 0.5},
        {Sheet::settings, ClipKind::photo, "Shows for", Field::seconds, 3, {Qt::Key_Left}, 2.5, "2.5 s", 2.5},
        {Sheet::settings, ClipKind::text, "Shows for", Field::seconds, 3, {Qt::Key_Home}, 0.5, "0.5 s", 0.5},
        {Sheet::settings, ClipKind::photo, "Shows for", Field::seconds, 3, {Qt::Key_End}, 15, "15.0 s", 15},
        {Sheet::textScreen, ClipKind::text, "Shows for", Field::seconds, 3, {Qt::Key_Home}, 1, "1.0 s", 1},
        {Sheet::textScreen, ClipKind::text, "Shows for", Field::seconds, 3, {Qt::Key_Right}, 3.5, "3.5 s", 3.5},
        {Sheet::textScreen, ClipKind::text, "Shows for", Field::seconds, 20, {}, 20, "20.0 s", 15},
        {Sheet::textScreen, ClipKind::text, "Size", Field::textSize, 0.07, {}, 0.07, "7", 0.07},
        {Sheet::textScreen, ClipKind::text, "Size", Field::textSize, 0.2, {}, 0.2, "20", 0.16},
        {Sheet::textScreen, ClipKind::text, "Size", Field::textSize, 0.1, {Qt::Key_End}, 0.16, "16", 0.16},
        // A continuous slider moves a hundredth of its range at one press.
        {Sheet::textScreen, ClipKind::text, "Size", Field::textSize, 0.03, {Qt::Key_Right}, 0.0313, "3", 0.0313},
    };
    const auto field = [](CreateClip& clip, Field f) -> double& {
        return f == Field::seconds ? clip.seconds : f == Field::volume ? clip.volume : clip.textSize;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " from " + std::to_string(c.start));
        project.clips = {c.kind == ClipKind::video ? videoClip() : c.kind == ClipKind::photo ? photoClip() : textClip(QStringLiteral("Hi"))};
        CreateClip& clip = project.clips.front();
        field(clip, c.field) = c.start;
        changes = 0;
        bool closed = false;
        auto open = c.sheet == Sheet::settings ? doneInto(editClipSettings(home, project, clip, changed()), closed)
                                               : doneInto(editTextScreen(home, project, clip, changed()), closed);
        auto* slider = find<QSlider>(QString::fromUtf8(c.label), QAccessible::Slider);
        ASSERT_TRUE(slider);
        auto* row = qobject_cast<CreateSlider*>(slider->parentWidget());
        ASSERT_TRUE(row);
        if (!c.keys.empty()) keys(slider, c.keys);
        EXPECT_NEAR(field(clip, c.field), c.value, 1e-3);
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(probe.shows(QString::fromUtf8(c.text)));
        EXPECT_NEAR(row->shownValue(), c.shown, 1e-3);
        EXPECT_EQ(changes, int(c.keys.size())) << "only the member's moves change the clip";
        ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button));
        EXPECT_TRUE(closed);
    }
}

TEST_F(ClipSheets, TheTextScreenEditsItsClipAndEveryChangeIsOnDiskAfterItCloses) {
    project.clips = {photoClip(), textClip(QString())};
    CreateClip& clip = project.clips.back();
    clip.background = 0xFF7B1FA3;  // one off Plum
    bool closed = false;
    auto open = doneInto(editTextScreen(home, project, clip, changed()), closed);
    settleEvents();
    auto* words = find<QPlainTextEdit>(QStringLiteral("Words"), QAccessible::EditableText);
    ASSERT_TRUE(words);
    EXPECT_EQ(QApplication::focusWidget(), words) << "empty words have the focus";
    EXPECT_TRUE(probe.shows(QStringLiteral("Text screen")));

    auto rows = shown<CreateColourRow>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(chosenSwatches(rows[0]), QStringList()) << "no swatch for a colour off the palette";
    EXPECT_EQ(chosenSwatches(rows[1]), QStringList({QStringLiteral("White")}));

    QTest::keyClicks(words, QStringLiteral("Day one"));
    EXPECT_EQ(clip.text, QStringLiteral("Day one"));
    QTest::mouseClick(rows[0]->swatches()[10], Qt::LeftButton);
    EXPECT_EQ(clip.background, 0xFF1A237Eu);
    EXPECT_EQ(chosenSwatches(rows[0]), QStringList({QStringLiteral("Navy")}));
    ASSERT_EQ(shown<ToggleSwitch>().size(), 1);
    EXPECT_EQ(shown<ToggleSwitch>()[0]->accessibleName(), QStringLiteral("Bold"));
    QTest::mouseClick(shown<ToggleSwitch>()[0], Qt::LeftButton);
    EXPECT_FALSE(clip.bold);
    const int made = changes;
    EXPECT_GE(made, 9) << "each letter, the colour and the switch are reported";

    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clips.back(), clip);
    EXPECT_EQ(changes, made) << "closing changes nothing";

    bool again = false;
    auto reopen = doneInto(editTextScreen(home, project, clip, changed()), again);
    settleEvents();
    EXPECT_NE(QApplication::focusWidget(), find<QPlainTextEdit>(QStringLiteral("Words"), QAccessible::EditableText))
        << "words already there leave the focus alone";
}

TEST_F(ClipSheets, TheCutKeepsItsHandlesApartAndAnUnreadLengthOnlySaysSo) {
    project.clips = {videoClip()};
    CreateClip& clip = project.clips.front();
    bool closed = false;
    auto open = doneInto(editClipCut(home, project, clip, changed()), closed);
    const QString first = QStringLiteral("From 0:01.0 to 0:05.0 · 4.0 s of 8.0 s");
    EXPECT_TRUE(probe.shows(first));
    EXPECT_TRUE(probe.shows(QStringLiteral("Here the video is posted whole; the cut is used when it is made on a phone.")));
    auto* range = shown<RangeSlider>().value(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lowHandle()->accessibleName(), QStringLiteral("From"));
    EXPECT_EQ(range->highHandle()->accessibleName(), QStringLiteral("To"));
    EXPECT_EQ(range->maximum(), 8);

    // One step of the "From" handle is 0.08 s.
    keys(range->lowHandle(), {Qt::Key_Right});
    EXPECT_NEAR(clip.trimStart, 1.08, 1e-9);
    EXPECT_TRUE(probe.shows(QStringLiteral("From 0:01.0 to 0:05.0 · 3.9 s of 8.0 s")));
    EXPECT_EQ(changes, 1);

    closePages();

    clip.trimStart = 4.6;
    bool reopened = false;
    auto again = doneInto(editClipCut(home, project, clip, changed()), reopened);
    range = shown<RangeSlider>().value(0);
    ASSERT_TRUE(range);
    keys(range->lowHandle(), {Qt::Key_Right});
    ASSERT_EQ(changes, 2);
    EXPECT_NEAR(clip.trimStart, 4.68, 1e-9);
    const QString close = QStringLiteral("From 0:04.6 to 0:05.0 · 0.3 s of 8.0 s");
    EXPECT_TRUE(probe.shows(close));
    keys(range->lowHandle(), {Qt::Key_Right});  // 4.76 would leave 0.24 s
    EXPECT_NEAR(clip.trimStart, 4.68, 1e-9) << "too close a move is ignored";
    EXPECT_NEAR(range->low(), 4.68, 1e-9) << "and not redrawn";
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(probe.shows(close));
    closePages();

    for (double length : {0.0, 0.2}) {
        SCOPED_TRACE(length);
        clip.sourceLength = length;
        bool shut = false;
        auto unread = doneInto(editClipCut(home, project, clip, changed()), shut);
        EXPECT_TRUE(probe.shows(QStringLiteral("The length of this video could not be read, so it cannot be cut here.")));
        EXPECT_TRUE(shown<RangeSlider>().isEmpty());
        EXPECT_FALSE(probe.shows(QStringLiteral("Here the video is posted whole; the cut is used when it is made on a phone.")));
        closePages();
    }
}

TEST_F(ClipSheets, ClipSettingsOfferFillOrFitForPicturesOnly) {
    struct Case {
        CreateClip clip;
        bool slider;  // "Shows for" rather than "Its sound"
        bool fit;
    };
    for (const Case& c : {Case{photoClip(), true, true}, Case{videoClip(), false, true}, Case{textClip(QStringLiteral("Hi")), true, false}}) {
        SCOPED_TRACE(nameOf(c.clip.kind).toStdString());
        project.clips = {c.clip};
        CreateClip& clip = project.clips.front();
        bool closed = false;
        auto open = doneInto(editClipSettings(home, project, clip, changed()), closed);
        EXPECT_TRUE(probe.shows(QStringLiteral("Clip")));
        EXPECT_EQ(bool(probe.find(QStringLiteral("Shows for"), QAccessible::Slider)), c.slider);
        EXPECT_EQ(bool(probe.find(QStringLiteral("Its sound"), QAccessible::Slider)), !c.slider);
        auto* fit = shown<SegmentedButtons>().value(0);
        EXPECT_EQ(bool(fit), c.fit);
        if (fit) {
            EXPECT_EQ(fit->selected(), 0);
            ASSERT_TRUE(probe.click(QStringLiteral("Fit inside")));
            EXPECT_FALSE(clip.fill);
            EXPECT_EQ(fit->selected(), 1);
            ASSERT_TRUE(probe.click(QStringLiteral("Fill the frame")));
            EXPECT_TRUE(clip.fill);
        }
        closePages();
    }
}

TEST_F(ClipSheets, TheFilterSheetSelectsOnlyAKnownFilterAndStoresTheChosenId) {
    project.clips = {photoClip()};
    CreateClip& clip = project.clips.front();
    for (const auto& [stored, chosen] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("sepia"), {QStringLiteral("Sepia")}},
             {QStringLiteral("original"), {QStringLiteral("Original")}},
             {QStringLiteral("lomo"), {}},
         }) {
        SCOPED_TRACE(stored.toStdString());
        clip.filter = stored;
        bool closed = false;
        auto open = doneInto(pickClipFilter(home, project, clip, home->objectName(), changed()), closed);
        EXPECT_EQ(shown<Chip>().size(), 27);
        EXPECT_EQ(chosenChips(shown<Chip>()), chosen);
        EXPECT_TRUE(probe.shows(QStringLiteral("Filters are put on when the post is made on a phone.")));
        closePages();
    }

    bool closed = false;
    auto open = doneInto(pickClipFilter(home, project, clip, QString(), changed()), closed);
    ASSERT_TRUE(probe.click(QStringLiteral("Teal & orange"), QAccessible::NoRole));
    EXPECT_EQ(clip.filter, QStringLiteral("teal_orange"));
    EXPECT_EQ(chosenChips(shown<Chip>()), QStringList({QStringLiteral("Teal & orange")}));
    QAccessibleInterface* chip = probe.find(QStringLiteral("Teal & orange"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(QAccessible::Description), QStringLiteral("chosen"));
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button));
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clips.front().filter, QStringLiteral("teal_orange"));
    EXPECT_EQ(mediaFilter(QStringLiteral("teal_orange"))->ffmpeg,
              QStringLiteral("colorbalance=rs=0.12:gs=0.0:bs=-0.08:rh=-0.06:gh=0.0:bh=0.1"));
}

// A clip put back by the strip's Undo moves the others in memory while a clip sheet is open: the
// sheet still edits its own clip, follows the change, and closes once its clip is gone.
TEST_F(ClipSheets, AnOpenSheetFollowsItsClipByIdThroughAnUndoAndClosesWhenItGoes) {
    auto* studio = new CreateProjectChanges(home);
    project.clips = {videoClip(), photoClip()};
    bool closed = false;
    auto open = doneInto(editClipSettings(home, project, project.clips.back(), changed()), closed);
    auto* slider = find<QSlider>(QStringLiteral("Shows for"), QAccessible::Slider);
    ASSERT_TRUE(slider);
    CreateClip putBack = textClip(QStringLiteral("Back"));
    putBack.seconds = 9;
    project.clips.insert(project.clips.begin(), putBack);
    project.clips.reserve(64);  // moved in memory, as a growing list may be
    emit studio->changed();
    keys(slider, {Qt::Key_Left});
    EXPECT_EQ(project.clips[0].seconds, 9) << "the clip put back is not edited";
    EXPECT_NEAR(project.clips[2].seconds, 4.5, 1e-9) << "the sheet's own photo is";
    EXPECT_FALSE(closed);

    project.clips.pop_back();
    emit studio->changed();
    settleEvents();
    EXPECT_TRUE(closed);
}

