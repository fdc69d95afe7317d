/*
 * Checks the text size from its stored name to the widgets drawn with it. The chosen step is one
 * value shared by the whole program: loading reads it from the preferences, and setting it stores
 * its name there and rebuilds whatever was applied with it. The tests therefore load from their
 * own preferences before they set a step. A rebuild replaces the child widgets, so pointers taken
 * earlier must be looked up again after a change.
 */
#include "platform/src/preferences.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/screen_settings.h"
#include "ui/src/controls/text_size_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/text_size.h"
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {
// The step outlives a single test, so it is put back to standard both before and after. The
// directory is declared ahead of the preferences because their file path is made from it.
struct TextSizeFixture : ::testing::Test {
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("p.json")};
    TextSizeFixture() { TextSize::current().setValue(TextSizeStep::standard); }
    ~TextSizeFixture() override { TextSize::current().setValue(TextSizeStep::standard); }
};

// The rows' labels share one object name, so the visible text tells them apart. Gives null when no
// row has that text.
QLabel* stepLabel(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>("stepLabel")) {
        if (label->text() == text) return label;
    }
    return nullptr;
}
}  // namespace

TEST_F(TextSizeFixture, LoadsTheStoredStepAndUnknownNamesAreStandard) {
    struct Case {
        std::optional<QString> stored;
        TextSizeStep expected;
    };
    for (const Case& c : std::vector<Case>{{"larger", TextSizeStep::larger},
                                           {"huge", TextSizeStep::standard},
                                           {std::nullopt, TextSizeStep::standard}}) {
        // None of the cases expects large, so a load that changed nothing would fail in each of
        // them.
        TextSize::current().setValue(TextSizeStep::large);
        if (c.stored) prefs.setText("velto_ui.text_size", *c.stored);
        else prefs.remove("velto_ui.text_size");
        TextSize::load(prefs);
        EXPECT_EQ(TextSize::current().value(), c.expected) << c.stored.value_or("(none)").toStdString();
    }
    TextSize::set(TextSizeStep::largest);
    EXPECT_EQ(prefs.getText("velto_ui.text_size"), "largest");
}

TEST_F(TextSizeFixture, ApplyMultipliesTheDeviceScaleAndRebuildsOnChange) {
    QWidget device;
    ScreenSettings::provide(&device, {.textScale = 1.1, .use24HourClock = true, .insets = {}});
    TextSize::load(prefs);
    TextSize::set(TextSizeStep::larger);
    QLabel* inner = nullptr;
    // The builder stores each label it makes, so after a rebuild the pointer leads to the new one.
    // The device's 1.1 times the larger step's 1.45 gives 1.595.
    TextSize::apply([&](QWidget* parent) { return inner = new QLabel("text", parent); }, &device);
    ASSERT_TRUE(inner);
    EXPECT_NEAR(TextSize::scaleOf(inner), 1.595, 1e-9);
    EXPECT_FALSE(ScreenSettings::of(inner).use24HourClock);
    TextSize::set(TextSizeStep::standard);
    EXPECT_NEAR(TextSize::scaleOf(inner ? inner : &device), 1.1, 1e-9) << "a new child under the new scale";
}

TEST_F(TextSizeFixture, CardDrawsEachRowAtItsOwnSizeAndPickingSetsTheStep) {
    AnimationsOff still;
    VeltoFolds folds(prefs);
    TextSize::load(prefs);
    // With the largest step chosen, a row that followed the choice would stand out: Large is drawn
    // at 16 * 1.2, rounded to 19 px, where a factor of 1.7 would give 27.
    TextSize::set(TextSizeStep::largest);
    QWidget device;
    ScreenSettings::provide(&device, {.textScale = 1.0, .use24HourClock = false, .insets = {}});
    QWidget* applied = TextSize::apply([&](QWidget* parent) { return new TextSizeCard("profile.text_size", folds, parent); },
                                       &device);
    auto* card = applied->findChild<TextSizeCard*>();
    ASSERT_TRUE(card);
    QLabel* large = stepLabel(card, "Large");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->font().pixelSize(), qRound(16 * 1.2)) << "not at the chosen x 1.7";
    EXPECT_EQ(stepLabel(card, "Largest")->font().pixelSize(), qRound(16 * 1.7));
    EXPECT_EQ(card->card()->panel()->statusText(), "Largest");
    device.show();
    // A click on the header toggles the card, so it is clicked only when closed; an open one would
    // hide its radio buttons.
    if (!card->card()->isOpen()) QTest::mouseClick(card->card()->header(), Qt::LeftButton);
    QRadioButton* pickLarge = nullptr;
    for (auto* radio : card->findChildren<QRadioButton*>()) {
        if (radio->accessibleName() == "Large") pickLarge = radio;
    }
    ASSERT_TRUE(pickLarge);
    QTest::mouseClick(pickLarge, Qt::LeftButton);
    // Deferred deletes wait for an event loop, which does not run here. Sending them by hand
    // clears away the replaced card, so that the search below finds the rebuilt one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TextSize::current().value(), TextSizeStep::large);
    EXPECT_EQ(prefs.getText("velto_ui.text_size"), "large");
    card = applied->findChild<TextSizeCard*>();
    EXPECT_TRUE(card->card()->isOpen()) << "the rebuilt card keeps its remembered state";
    EXPECT_TRUE(card->findChild<QLabel*>() != nullptr);
}
