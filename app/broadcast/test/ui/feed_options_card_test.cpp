// The feed options as a member edits them: the picker's card keeps a change only when saved as
// the default, the settings card keeps every change at once, and the picker entry hands back the
// options as they were left.
#include "broadcast/src/ui/feed_options_card.h"

#include "account/src/services/kept_json.h"
#include "post_screen_fixture.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Works on stored options of one account: keep() gives a card the way to load and save them, and
// the tests read the same store to see what was really kept. The widgets are looked up by
// accessible name at each use and not held on to, because a card draws itself again after a
// change.
class FeedOptionsCardTest : public PostScreenTest {
protected:
    FeedOptionsKeep keep() {
        return {[this] { return FeedOptions::load(prefs, robinId); },
                [this](const FeedOptions& options) { options.save(prefs, robinId); }};
    }
    // Reads the stored value itself. FeedOptions::load gives usable options even when nothing was
    // ever saved, so it cannot tell a kept default from the built-in one; an empty result here
    // can.
    std::optional<Json> kept() { return KeptJson::read(prefs, KeptJson::accountKey(robinId, FeedOptions::kKept)); }

    QAbstractButton* button(const QString& name) const {
        // Hidden widgets are passed over, so null means that the member sees no such button now.
        // The tests wait on that when a label changes.
        for (QAbstractButton* found : window->window.findChildren<QAbstractButton*>())
            if (found->accessibleName() == name && found->isVisible()) return found;
        return nullptr;
    }
    void choose(const QString& dropdown, const QString& entry) {
        QComboBox* box = nullptr;
        for (QComboBox* found : window->window.findChildren<QComboBox*>())
            if (found->accessibleName() == dropdown && found->isVisible()) box = found;
        // A failed ASSERT leaves choose() but not the test that called it, which goes on with the
        // old choice.
        ASSERT_TRUE(box) << dropdown.toStdString();
        const int at = box->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        box->setCurrentIndex(at);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit box->activated(at);
        // Lets the card deal with the choice before the caller looks up its widgets again.
        QCoreApplication::processEvents();
    }
    // The widget on a page of its own.
    template <typename T>
    T* onPage(std::function<T*()> make) {
        // Filled in by the page's builder, which may run later than open(); hence the wait for a
        // widget that exists and is visible.
        T* made = nullptr;
        window->nav->open(PageRoute::of([&] { return made = make(); }, {"card", {}}));
        EXPECT_TRUE(waitUntil([&] { return made && made->isVisible(); }));
        return made;
    }
    // Null while the card is folded or not yet drawn, so callers wait for it or assert it before
    // using it.
    ToggleSwitch* hereSwitch() const {
        for (ToggleSwitch* found : window->window.findChildren<ToggleSwitch*>())
            if (found->accessibleName() == "Add where I am" && found->isVisible()) return found;
        return nullptr;
    }
};

}  // namespace

TEST_F(FeedOptionsCardTest, ThePickersCardKeepsAChangeOnlyWhenSavedAsTheDefault) {
    // The card works on this very object: the choices below show up in `options` at once, while
    // the store changes with the save button.
    std::unique_ptr<FeedOptions> options = keep().load();
    onPage<FeedOptionsCard>([&] { return new FeedOptionsCard(*options, false, false, nullptr, keep()); });
    ASSERT_TRUE(waitUntil([&] { return button("Save as my default") != nullptr; }));
    // The starting point for the next step: off, and free to be switched.
    ASSERT_TRUE(hereSwitch());
    EXPECT_TRUE(hereSwitch()->isEnabled());
    EXPECT_FALSE(hereSwitch()->isOn());

    // Public posts carry their place: the switch is held on and says why.
    choose("Who sees it", broadcast_audience::label(BroadcastAudience::public_));
    EXPECT_EQ(options->audience(), BroadcastAudience::public_);
    ASSERT_TRUE(hereSwitch());
    EXPECT_TRUE(hereSwitch()->isOn());
    EXPECT_FALSE(hereSwitch()->isEnabled());
    EXPECT_TRUE(probe->shows("Nearby needs it"));
    // Still nothing in the store, although the audience in `options` has changed.
    EXPECT_FALSE(kept());

    button("Save as my default")->click();
    ASSERT_TRUE(waitUntil([&] { return button("Saved as my default") != nullptr; }));
    // The same button carries the new label and is disabled until something differs from the saved
    // default again.
    EXPECT_FALSE(button("Saved as my default")->isEnabled());
    // Loaded anew from the store, so this checks what was written and not the object the card
    // edits.
    EXPECT_EQ(FeedOptions::load(prefs, robinId)->audience(), BroadcastAudience::public_);

    // A later change asks for another save and leaves the kept default.
    choose("Lasts", "1 week");
    // One week is 7 * 24 = 168 hours.
    EXPECT_EQ(options->hours(), 168);
    EXPECT_TRUE(waitUntil([&] { return button("Save as my default") != nullptr; }));
    // The default saved above still has the 24 hours that were set at that time.
    EXPECT_EQ(FeedOptions::load(prefs, robinId)->hours(), 24);
}

TEST_F(FeedOptionsCardTest, TheSettingsCardKeepsEveryChangeAndItsSubtitleFollows) {
    VeltoFolds folds(prefs);
    folds.load();
    auto* card = onPage<FeedDefaultsCard>([&] { return new FeedDefaultsCard(folds, FeedDefaultsCard::kFoldKey, nullptr, keep()); });
    // The inner card is used without a check from here on, so it has to exist first.
    ASSERT_TRUE(waitUntil([&] { return card->card() != nullptr; }));
    EXPECT_FALSE(card->card()->isOpen());
    // The subtitle joins audience and length. A third part for the place comes only when it is
    // switched on, as the last line of this test shows.
    EXPECT_EQ(card->card()->panel()->statusText(), "Zavevid only · 1 day");
    card->card()->toggle();
    ASSERT_TRUE(waitUntil([&] { return hereSwitch() != nullptr; }));
    // There is nothing to save by hand here, since each change goes straight to the store.
    EXPECT_FALSE(button("Save as my default"));

    choose("Lasts", "Until you delete it");
    // Zero hours stands for a post without an end.
    EXPECT_EQ(FeedOptions::load(prefs, robinId)->hours(), 0);
    // The switch is looked up afresh, since the choice before may have drawn the card again.
    hereSwitch()->setFocus();
    QTest::keyClick(hereSwitch(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return FeedOptions::load(prefs, robinId)->here(); }));
    // Opened, it stays open next time.
    EXPECT_TRUE(folds.isOpen(FeedDefaultsCard::kFoldKey, false));
    card->card()->toggle();
    EXPECT_EQ(card->card()->panel()->statusText(), "Zavevid only · Until you delete it · where I am");
}

TEST_F(FeedOptionsCardTest, ThePickerHandsBackTheOptionsAsLeftWithoutChangingTheKeptDefault) {
    struct Outcome {
        bool done = false;
        std::optional<FeedOrPeoplePick> picked;
    };
    // Shared with the coroutine, which can outlast this function when an ASSERT leaves it early;
    // the result then still has a place to go.
    auto outcome = std::make_shared<Outcome>();
    // No captures: what the coroutine needs comes in as parameters, which are copied into its
    // frame. Captures would live in the lambda object and not in the frame.
    auto picking = [](QWidget* context, FeedOptionsKeep keep, std::shared_ptr<Outcome> into) -> QCoro::Task<> {
        auto choosing = pickFeedOrPeople(context, false, {.action = QStringLiteral("Send"), .keep = std::move(keep)});
        into->picked = co_await choosing;
        // Set after `picked`, so whoever has waited for `done` can read the pick.
        into->done = true;
    };
    // Runs beside the test, which plays the member while the coroutine waits for the choice.
    startTask(QStringLiteral("pick"), picking(window->home, keep(), outcome));
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Your Feed"); }));
    EXPECT_TRUE(probe->shows("Zavevid only · 1 day"));
    ASSERT_TRUE(probe->click("Your Feed"));
    // The options button stands over the list's rows; a screen reader reaches it after the list.
    ASSERT_TRUE(waitUntil([&] { return probe->find("Options of Your Feed", QAccessible::Button) != nullptr; }));
    QAccessibleInterface* options = probe->find("Options of Your Feed", QAccessible::Button);
    // Two steps up from the button must be the list itself, which proves that the button belongs
    // to it for a screen reader although it is drawn over the rows.
    EXPECT_EQ(options->parent()->parent()->object()->metaObject()->className(), QStringLiteral("velto::PeoplePickerList"));
    options->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return button("Save as my default") != nullptr; }));
    choose("Who sees it", broadcast_audience::label(BroadcastAudience::me));
    const QString changed = broadcast_audience::label(BroadcastAudience::me) + " · 1 day";
    // The row's subtitle follows the card, while the kept default stays as it was.
    EXPECT_TRUE(waitUntil([&] { return probe->shows(changed); })) << probe->texts().join(" | ").toStdString();

    // The feed counts as one in the button's number, though no person is chosen.
    ASSERT_TRUE(probe->click("Send (1)", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return outcome->done; })) << probe->texts().join(" | ").toStdString();
    ASSERT_TRUE(outcome->picked);
    ASSERT_TRUE(outcome->picked->feed);
    EXPECT_EQ(outcome->picked->feed->audience(), BroadcastAudience::me);
    EXPECT_TRUE(outcome->picked->userIds.isEmpty());
    EXPECT_FALSE(kept());
}

TEST_F(FeedOptionsCardTest, ThePickersFeedOptionsAreSetByKeyboardAndOverTheAccessibilityBus) {
    bool done = false;
    auto picking = [](QWidget* context, FeedOptionsKeep keep, bool& flag) -> QCoro::Task<> {
        // With true here the feed is chosen from the start: its options button is there without a
        // click on the row, and "Send (1)" counts it.
        auto choosing = pickFeedOrPeople(context, true, {.action = QStringLiteral("Send"), .keep = std::move(keep)});
        co_await choosing;
        flag = true;
    };
    startTask(QStringLiteral("pick"), picking(window->home, keep(), done));
    ASSERT_TRUE(waitUntil([&] { return probe->find("Options of Your Feed", QAccessible::Button) != nullptr; }));
    window->window.activateWindow();
    // Keyboard focus needs an active window; without one QApplication::focusWidget() is null and
    // each name below would be empty.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->window));
    const auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(); };
    // Tab on from wherever the picker put the focus until `name` has it.
    const auto tabTo = [&](const QString& name) {
        // At most 30 steps, so a control that Tab cannot reach fails the test instead of looping
        // for ever. No key is pressed when the focus is already there.
        for (int i = 0; i < 30 && focusedName() != name; ++i) probe->press(Qt::Key_Tab);
        return focusedName() == name;
    };

    ASSERT_TRUE(tabTo("Options of Your Feed")) << focusedName().toStdString();
    probe->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return button("Save as my default") != nullptr; }));
    ASSERT_TRUE(tabTo("Who sees it")) << focusedName().toStdString();
    // Down moves the box to its next entry. The test does not name that entry and just waits for
    // the old subtitle to go.
    probe->press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return !probe->shows("Zavevid only · 1 day"); })) << probe->texts().join(" | ").toStdString();
    // The card is drawn again for the change; the focus stays on what the member changed.
    EXPECT_EQ(focusedName(), "Who sees it");
    probe->press(Qt::Key_Tab);
    // One Tab leads to the next control, so the focus sits in the right place of the order after
    // the redraw and does not start over.
    ASSERT_EQ(focusedName(), "Lasts");
    ASSERT_TRUE(tabTo("Add where I am")) << focusedName().toStdString();
    probe->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return hereSwitch() && hereSwitch()->isOn(); }));
    EXPECT_EQ(focusedName(), "Add where I am");
    probe->press(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "Save as my default");
    probe->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return button("Saved as my default") != nullptr; }));
    EXPECT_TRUE(FeedOptions::load(prefs, robinId)->here());

    // Over the accessibility bus the card's captions and controls are there, and work.
    const QString audience = broadcast_audience::label(FeedOptions::load(prefs, robinId)->audience());
    // The captions are static text of their own, and each box is found by the entry it shows.
    for (const auto& [name, role] : std::vector<std::pair<QString, QAccessible::Role>>{{"Who sees it", QAccessible::StaticText},
                                                                                      {audience, QAccessible::ComboBox},
                                                                                      {"Lasts", QAccessible::StaticText},
                                                                                      {"1 day", QAccessible::ComboBox}})
        EXPECT_TRUE(probe->find(name, role)) << name.toStdString();
    QAccessibleInterface* here = probe->find("Add where I am", QAccessible::CheckBox);
    ASSERT_TRUE(here && here->actionInterface());
    here->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(waitUntil([&] { return hereSwitch() && !hereSwitch()->isOn(); }));
    // The switch now differs from the saved default, so the button offers to save again.
    ASSERT_TRUE(waitUntil([&] { return probe->find("Save as my default", QAccessible::Button) != nullptr; }));
    probe->find("Save as my default", QAccessible::Button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The default saved by keyboard had the place on, so off in the store proves that this second
    // save went through.
    EXPECT_TRUE(waitUntil([&] { return !FeedOptions::load(prefs, robinId)->here(); }));

    ASSERT_TRUE(probe->click("Send (1)", QAccessible::Button));
    // Sending ends the picker, and the coroutine sets the flag while `done` is still alive.
    EXPECT_TRUE(waitUntil([&] { return done; }));
}
