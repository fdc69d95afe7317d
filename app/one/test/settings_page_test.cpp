// The settings page offscreen: the media card's size words, a choice that is already made, a
// keyboard choice that keeps the member's place, and the fold states it closes on a first visit
// and keeps across a restart.
#include "account/src/services/kept_json.h"
#include "api_client/src/api_exception.h"
#include "broadcast/src/services/feed_options.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_option.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_services/test/media/fake_media_source.h"
#include "ffmpeg/src/attached_video_size.h"
#include "one/src/home/settings_page.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "screen_probe.h"
#include "selfie/src/video_quality.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "wait_on_events.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(SettingsPage, SaysSizesInBytesKilobytesMegabytesAndGigabytes) {
    struct Case {
        qint64 bytes;
        QString text;
    };
    // The unit follows the byte count and the rounding comes after. 1535 bytes are 1.499 KB and
    // read 1 KB, 1536 are 1.5 and read 2 KB, and 1048575 stay in kilobytes as 1024 KB although one
    // byte more reads 1.0 MB. Megabytes have one decimal and gigabytes two. The LL keeps 3 times
    // 1073741824 from overflowing a 32-bit int.
    for (const Case& c : std::vector<Case>{{0, "0 bytes"},
                                           {1023, "1023 bytes"},
                                           {1024, "1 KB"},
                                           {1535, "1 KB"},
                                           {1536, "2 KB"},
                                           {1048575, "1024 KB"},
                                           {1048576, "1.0 MB"},
                                           {5 * 1048576 + 524288, "5.5 MB"},
                                           {1073741824, "1.00 GB"},
                                           {3 * 1073741824LL + 536870912, "3.50 GB"}}) {
        EXPECT_EQ(SettingsPage::sizeText(c.bytes), c.text) << c.bytes;
    }
}

// Finds a card by its fold key, the same key VeltoFolds stores its state under, so a changed title
// does not matter. Gives null when the page has no such card.
VeltoFoldCard* cardOf(QWidget* page, const QString& key) {
    for (auto* card : page->findChildren<VeltoFoldCard*>())
        if (card->foldKey() == key) return card;
    return nullptr;
}

// Preferences and media live in a temporary folder of each test. Both are held by pointer so that
// a test can replace them with new ones over the same files, which is how a restart is played.
struct SettingsPageTest : ::testing::Test {
    SettingsPageTest() : prefs(std::make_unique<Preferences>(dir.filePath("preferences.json"))) {
        media = std::make_unique<ChatMediaStore>(
            source, std::make_unique<ChatMediaFolder>(dir.filePath("support"), dir.filePath("tmp")), *prefs);
        media->install();
        // Loaded to the end here, so a test starts from a store that has already read its empty
        // folder.
        waitForTask(media->load());
    }
    // The page goes before the store and the preferences it was given, and the drain then runs the
    // deletions it deferred.
    ~SettingsPageTest() override {
        root.reset();
        Deferred::drain();
    }

    // Shows the page alone on a navigator of its own, without the app's root around it. A second
    // call replaces the navigator and with it the earlier page. The returned pointer belongs to
    // the navigator.
    SettingsPage* open(VeltoFolds& folds, std::optional<SettingsPage::MediaChanges> changes = std::nullopt) {
        root = std::make_unique<Navigator>();
        root->resize(420, 900);
        SettingsPage* page = nullptr;
        // The builder runs inside open, which is why page is set by the time it is returned.
        root->open(PageRoute::of([&] {
            return page = new SettingsPage(folds, *prefs, *media, VeltoProfile::instance(),
                                           changes.value_or(SettingsPage::MediaChanges::of(*media)), root.get());
        }));
        root->show();
        return page;
    }
    // One picture kept in the store.
    void keepPicture(qint64 serverId) {
        ChatLine line;
        line.id = "l" + QString::number(serverId);
        line.serverId = serverId;
        ChatAttachment picture;
        picture.kind = "image";
        picture.name = "cat.png";
        picture.mime = "image/png";
        line.attachment = picture;
        // Asking for the bytes is what brings the picture into the store. The bytes can be back
        // before they are kept, so the wait below goes on until the store has the id.
        waitForTask(media->bytes(line));
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return media->has(serverId); }, std::chrono::seconds(30)));
    }

    // First of the members, so the clock is virtual before the store is built and stays so until
    // it is gone.
    VirtualTime time;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    FakeMediaSource source;
    std::unique_ptr<ChatMediaStore> media;
    // Last of the members, since its page uses those above.
    std::unique_ptr<Navigator> root;
};

TEST_F(SettingsPageTest, ChoosingTheChosenValueShowsNoBannerAndAnotherOneConfirmsIt) {
    VeltoFolds folds(*prefs);
    open(folds);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Attached videos"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Original", QAccessible::RadioButton) != nullptr; }));
    // The size is process-wide, so this checks that no earlier test left another one. The click on
    // "Data saver" below tests nothing unless it is already the chosen value.
    ASSERT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::saver);

    probe.click("Data saver", QAccessible::RadioButton);
    // A click on the chosen radio must not count as a change, or the member would read a
    // confirmation for nothing.
    EXPECT_FALSE(NotificationBar::showing("Attached videos: Data saver."));
    EXPECT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::saver);

    probe.click("Original", QAccessible::RadioButton);
    EXPECT_TRUE(NotificationBar::showing("Attached videos: Original."));
    EXPECT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::original);
    // The value in memory and the stored text are checked apart, since the choice has to reach
    // both.
    EXPECT_EQ(prefs->getText(AttachedVideoSize::preferenceKey), AttachedVideoSize::name(AttachedVideoSize::original));
    // Put back for the tests that start from the saver size; the temporary preferences do not undo
    // a process-wide value.
    AttachedVideoSize::set(AttachedVideoSize::saver, *prefs);
}

// A choice made from the keyboard rebuilds its card, or the whole list for the attached-video
// size: the focus stays on the chosen control and the page stays scrolled where it was.
TEST_F(SettingsPageTest, AKeyboardChoiceKeepsTheFocusAndTheScrollPlace) {
    VeltoFolds folds(*prefs);
    // The folds are set before the page is built, so both cards stand open from the start and no
    // click moves the focus first.
    for (const char* key : {"zavevid.settings.attached_videos", "zavevid.settings.video_quality"}) folds.set(key, true);
    SettingsPage* page = open(folds);
    // Lower than the 900 that open gives, so that the page has to scroll to reach the cards.
    root->resize(420, 520);
    root->activateWindow();
    // A widget gets the keyboard focus only in an active window, so the keys below wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    // The shown radio of a card; a rebuilt card's old content waits hidden for its deletion.
    const auto radio = [&](const QString& cardTitle, const QString& name) -> QRadioButton* {
        for (VeltoFoldCard* card : page->findChildren<VeltoFoldCard*>()) {
            // Both cards have a "Data saver" radio, so the card is picked by its title before its
            // radios are searched.
            if (!card->isVisible() || !ScreenProbe(card).find(cardTitle)) continue;
            for (QRadioButton* each : card->findChildren<QRadioButton*>())
                if (each->isVisible() && each->accessibleName() == name) return each;
        }
        return nullptr;
    };
    struct Case {
        QString card;
        QString from;
        QString to;
        std::function<bool()> chosen;
    };
    for (const Case& c : std::vector<Case>{
             {"Attached videos", "Data saver", "Smaller",
              [] { return AttachedVideoSize::current().value() == AttachedVideoSize::smaller; }},
             {"Video quality", "Data saver", "Standard",
              [] { return VideoQuality::current().value() == VideoQuality::standard; }},
         }) {
        QRadioButton* from = radio(c.card, c.from);
        ASSERT_TRUE(from) << c.card.toStdString();
        // Scrolls as little as needed to show the radio; the place reached is what the choice must
        // keep.
        area->ensureWidgetVisible(from);
        const int top = area->verticalScrollBar()->value();
        // At the very top a rebuild that jumped back to 0 would go unnoticed.
        ASSERT_GT(top, 0) << "the page is scrolled down to " << c.card.toStdString();
        from->setFocus(Qt::TabFocusReason);
        // In a group of radio buttons the down key moves the focus to the next one and chooses it,
        // here from "Data saver" to the radio named in c.to.
        QTest::keyClick(from, Qt::Key_Down);
        ASSERT_TRUE(testing_support::waitOnEvents(c.chosen, std::chrono::seconds(5))) << c.card.toStdString();
        // Space goes to whatever holds the focus now. On the radio just chosen it changes nothing;
        // with the focus lost to another control it would act there and the checks below would
        // fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Lets the rebuild and the deletion of the old content finish, so the focus is judged on
        // what remains.
        Deferred::drain();
        QCoreApplication::processEvents();
        auto* focused = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        ASSERT_TRUE(focused) << c.card.toStdString();
        // Compared with the shown radio and not just by name, since the old content has a hidden
        // radio of the same name.
        EXPECT_EQ(focused, radio(c.card, c.to)) << c.card.toStdString() << ": " << focused->accessibleName().toStdString() << (focused->isVisible() ? " shown" : " hidden");
        EXPECT_TRUE(focused->isChecked());
        EXPECT_EQ(area->verticalScrollBar()->value(), top) << c.card.toStdString();
    }
    AttachedVideoSize::set(AttachedVideoSize::saver, *prefs);
    VideoQuality::set(VideoQuality::saver, *prefs);
}

TEST_F(SettingsPageTest, TheVideoQualityCardStoresTheChoiceAndConfirmsIt) {
    VeltoFolds folds(*prefs);
    open(folds);
    ScreenProbe probe(root.get());
    // While the card is closed its line sums up the current choice, here the saver value the test
    // starts from.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Video notes and reactions · Data saver"); }));
    ASSERT_TRUE(probe.click("Video quality"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("High", QAccessible::RadioButton) != nullptr; }));
    // The sizes are read with the card open and before the choice, so they belong to the options
    // and not to the summary.
    EXPECT_TRUE(probe.shows("720p, about 12 MB a minute"));
    probe.click("High", QAccessible::RadioButton);
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing("Video quality: High."); }));
    EXPECT_EQ(VideoQuality::current().value(), VideoQuality::high);
    // The fixture's preferences hold the choice by its name, which is what a later start would
    // read.
    EXPECT_EQ(prefs->getText(VideoQuality::preferenceKey), "high");
    ASSERT_TRUE(probe.click("Video quality"));  // closed, the card sums up the choice
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Video notes and reactions · High"); }));
    // Process-wide like the attached-video size, so it goes back to what the other tests expect.
    VideoQuality::set(VideoQuality::saver, *prefs);
}

TEST_F(SettingsPageTest, TheCallSoundCardSwitchesAndStoresBothCallOptions) {
    // Both options start off, so one flip each turns them on whatever ran before.
    CallLeveler::set(false);
    CallStereo::set(false);
    VeltoFolds folds(*prefs);
    open(folds);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Call sound") != nullptr; }));
    ASSERT_TRUE(probe.click("Call sound"));
    // Finds the visible switch by its accessible name and raises toggled with the opposite of its
    // present state, so the page acts as on a real switch without a mouse click. The ASSERT leaves
    // just this lambda; the wait for the banner then fails in the test itself.
    const auto flip = [&](const QString& name) {
        ToggleSwitch* found = nullptr;
        for (auto* toggle : root->findChildren<ToggleSwitch*>())
            if (toggle->accessibleName() == name && toggle->isVisible()) found = toggle;
        ASSERT_NE(found, nullptr) << name.toStdString();
        found->toggled(!found->isOn());
    };
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Even out volume") != nullptr; }));
    flip("Even out volume");
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing("Even out volume: on."); }));
    // Looked for again after the first change, before the second switch is flipped.
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Stereo in Music mode") != nullptr; }));
    flip("Stereo in Music mode");
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing("Stereo in Music mode: on."); }));
    EXPECT_TRUE(CallLeveler::on().value());
    EXPECT_TRUE(CallStereo::on().value());
    // The call options are kept in the app-wide preferences and not in the fixture's, so the
    // stored value is read there.
    EXPECT_EQ(Preferences::instance().getBool(CallLeveler::option().key()), true);
    EXPECT_EQ(Preferences::instance().getBool(CallStereo::option().key()), true);
    ASSERT_TRUE(probe.click("Call sound"));  // closed, the card sums up the switch
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Volume evened"); }));
    // Neither option goes away with the temporary folder, so both are switched off again.
    CallLeveler::set(false);
    CallStereo::set(false);
}

TEST_F(SettingsPageTest, TheFeedDefaultsCardKeepsEachChoiceAndSumsItUp) {
    VeltoFolds folds(*prefs);
    SettingsPage* page = open(folds);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return cardOf(page, "zavevid.settings.feed_defaults") != nullptr; }));
    VeltoFoldCard* card = cardOf(page, "zavevid.settings.feed_defaults");
    EXPECT_FALSE(card->isOpen());
    EXPECT_TRUE(probe.shows("Zavevid only · 1 day"));
    ASSERT_TRUE(probe.click("Posting to Your Feed"));
    QComboBox* lasts = nullptr;
    // The box is caught inside the wait, as it is usable only once the card has opened and shows
    // it.
    ASSERT_TRUE(probe.waitFor([&] {
        for (auto* box : card->findChildren<QComboBox*>())
            if (box->accessibleName() == "Lasts" && box->isVisible()) lasts = box;
        return lasts != nullptr;
    }));
    const int week = lasts->findText("1 week");
    lasts->setCurrentIndex(week);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand for the page to hear of it.
    emit lasts->activated(week);
    // One week is 7 times 24, so 168 hours. The options are loaded anew, which shows that the
    // choice was stored and not just displayed.
    EXPECT_EQ(FeedOptions::load()->hours(), 168);
    ASSERT_TRUE(probe.click("Posting to Your Feed"));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Zavevid only · 1 week"); }));
    // The choice was kept under account 0 in the app-wide preferences; removing it brings back the
    // one-day default that this test begins with.
    Preferences::instance().remove(KeptJson::accountKey(0, FeedOptions::kKept));
}

TEST_F(SettingsPageTest, CardsStartClosedOnTheFirstVisitAndStayAsLeftAcrossARestart) {
    {
        VeltoFolds folds(*prefs);
        SettingsPage* page = open(folds);
        auto* card = cardOf(page, "zavevid.settings.attached_videos");
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->isOpen());
        // This click is the change that has to survive: the card was closed by the first visit and
        // is now left open.
        ScreenProbe(root.get()).click("Attached videos");
        EXPECT_TRUE(card->isOpen());
        for (const QString& key : SettingsPage::closedAtFirst()) {
            if (key == "zavevid.settings.attached_videos") continue;
            // Asked with true and expected false, so an answer that merely gave the argument back
            // would fail. The closed state must really be held for each key.
            EXPECT_FALSE(folds.isOpen(key, true)) << key.toStdString();
        }
    }
    // The page must be gone before its preferences are replaced below.
    root.reset();
    Deferred::drain();

    // A new process: the preferences and the fold states are read again from the file.
    prefs = std::make_unique<Preferences>(dir.filePath("preferences.json"));
    // New folds over the new preferences know nothing but the file, so an open card here was read
    // from it.
    VeltoFolds folds(*prefs);
    SettingsPage* page = open(folds);
    auto* card = cardOf(page, "zavevid.settings.attached_videos");
    ASSERT_NE(card, nullptr);
    // The second visit must not close the cards again, although this key was among those closed on
    // the first.
    EXPECT_TRUE(card->isOpen());
}

TEST_F(SettingsPageTest, TheMediaCardSaysWhatIsKeptAndClearsItAfterAsking) {
    ChatLine line;
    line.id = "l41";
    line.serverId = 41;
    ChatAttachment picture;
    picture.kind = "image";
    picture.name = "cat.png";
    picture.mime = "image/png";
    line.attachment = picture;
    waitForTask(media->bytes(line));
    // The summary below counts the picture, so it must be in the store before the page is built.
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return media->has(41); }, std::chrono::seconds(30)));

    VeltoFolds folds(*prefs);
    SettingsPage* page = open(folds);
    ScreenProbe probe(root.get());
    // One kept picture of 11 bytes, the size the fake source gives; the word is "item" for one and
    // "items" for none.
    ASSERT_TRUE(probe.shows("Kept · 1 item, 11 bytes"));
    ASSERT_TRUE(probe.click("Media on this device"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Clear", QAccessible::Button) != nullptr; }));

    probe.click("Clear", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Clear media on this device?"); }));
    EXPECT_TRUE(probe.shows("Frees 11 bytes. Your chats keep them; they download again when opened."));
    probe.click("Cancel", QAccessible::Button);
    EXPECT_TRUE(probe.waitFor([&] { return !probe.shows("Clear media on this device?"); }));
    // The question alone must not touch the store; the clearing waits for the answer.
    EXPECT_EQ(media->count(), 1) << "cancelled: nothing cleared";

    probe.click("Clear", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Clear media on this device?"); }));
    auto* dialog = root->findChild<VeltoDialogFrame*>();
    ASSERT_NE(dialog, nullptr);
    // The page and the dialog both have a "Clear" button, so the probe is limited to the dialog to
    // press the one that confirms.
    ScreenProbe(dialog).click("Clear", QAccessible::Button);
    EXPECT_TRUE(probe.waitFor([&] { return NotificationBar::showing("Media cleared from this device."); }));
    EXPECT_EQ(media->count(), 0);
    QWidget* clear = probe.widget("Clear", QAccessible::Button);
    ASSERT_NE(clear, nullptr);
    // The button follows the store: with the count at 0 it is switched off, while the card stays
    // open.
    EXPECT_FALSE(clear->isEnabled()) << "nothing left to clear";
    probe.click("Media on this device");
    EXPECT_FALSE(cardOf(page, "zavevid.settings.media")->isOpen());
    EXPECT_TRUE(probe.shows("Kept · 0 items, 0 bytes"));
}

// A change the store refuses is not confirmed: the member reads why, and the switch goes back.
TEST_F(SettingsPageTest, ARefusedChangeSaysWhyAndAClearThatFailsLeavesClearOn) {
    // Something has to be kept, or "Clear" would be switched off and the failing clear could not
    // be tried.
    keepPicture(43);
    // Neither lambda contains a co_await or co_return, so they are plain functions that throw when
    // called, before there is a task to await. The page has to catch an error from the call as
    // well as one from the task.
    SettingsPage::MediaChanges refusing{
        .setKeep = [](bool) -> QCoro::Task<> { throw ApiException(ApiError::server, "refused", 500); },
        .clear = []() -> QCoro::Task<> { throw std::runtime_error("disk gone"); },
    };
    VeltoFolds folds(*prefs);
    open(folds, refusing);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Media on this device"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Keep media on this device") != nullptr; }));

    ToggleSwitch* keep = nullptr;
    for (auto* toggle : root->findChildren<ToggleSwitch*>()) {
        if (toggle->accessibleName() == QStringLiteral("Keep media on this device")) keep = toggle;
    }
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(keep->isOn());
    // A real click, so the switch goes through its own handling and has to come back from it.
    QTest::mouseClick(keep, Qt::LeftButton);
    // Waits for whichever banner comes first, and the lines below then say which one it must be.
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::currentWidget() != nullptr; }));
    EXPECT_FALSE(NotificationBar::showing("Keep media on this device: off."));
    // The expected words are made from an equal exception, so the test follows friendlyError when
    // its wording changes.
    EXPECT_TRUE(NotificationBar::showing(friendlyError(ApiException(ApiError::server, "refused", 500))));
    EXPECT_TRUE(keep->isOn()) << "the store kept its switch";
    // The refusing change never reached the store, so its own setting must be untouched too.
    EXPECT_TRUE(media->keepMedia());

    probe.click("Clear", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Clear media on this device?"); }));
    ScreenProbe(root->findChild<VeltoDialogFrame*>()).click("Clear", QAccessible::Button);
    // A plain runtime_error takes the same way to the member as an ApiException does.
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing(friendlyError(std::runtime_error("disk gone"))); }));
    EXPECT_FALSE(NotificationBar::showing("Media cleared from this device."));
    QWidget* clear = probe.widget("Clear", QAccessible::Button);
    ASSERT_NE(clear, nullptr);
    // Picture 43 is still kept, so the member must be able to try again.
    EXPECT_TRUE(clear->isEnabled()) << "the failed clearing is over";
}

TEST_F(SettingsPageTest, TheAccountCardOpensTheProfileAndTheMediaCardViewsBeforeClearing) {
    keepPicture(44);
    // "View all" gets a task that ends at once, so no viewer can open in this test. The hook is
    // process-wide and is put back when the scope ends.
    ScopedRestore noViewer(SettingsPage::hooks, [](SettingsPage::Hooks& hooks) {
        hooks.viewAllMedia = [](const QWidget*) -> QCoro::Task<> { co_return; };
    });
    VeltoFolds folds(*prefs);
    SettingsPage* page = open(folds);
    ScreenProbe probe(root.get());
    QStringList headings;
    // Picks the four headings out of the page's texts in the order they are met, so one that is
    // missing, doubled or out of place fails the comparison.
    for (const QString& text : probe.texts())
        if (QStringList{"Account", "Chats", "Media & data", "About"}.contains(text)) headings << text;
    EXPECT_EQ(headings, (QStringList{"Account", "Chats", "Media & data", "About"}));

    ASSERT_TRUE(probe.click("Media on this device"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Clear", QAccessible::Button) != nullptr; }));
    QStringList buttons;
    // Buttons that are not shown on the page are left out; the order counts, with viewing offered
    // before clearing.
    for (auto* button : cardOf(page, "zavevid.settings.media")->findChildren<VeltoButton*>())
        if (button->isVisibleTo(page)) buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"View all", "Clear"}));

    // The row's accessible name begins with the display name when there is one: for the name Robin
    // it is "Robin, Profile, privacy and login". The profile is process-wide, so the test allows
    // for both.
    const QString name = VeltoProfile::instance().displayName();
    ASSERT_TRUE(probe.click(name.isEmpty() ? QString("Profile, privacy and login") : name + ", Profile, privacy and login",
                            QAccessible::Button));
    // The cast is on the route's own widget: on this bare navigator the profile page is not
    // wrapped in any layer.
    ASSERT_TRUE(probe.waitFor([&] { return qobject_cast<VeltoProfilePage*>(root->current()->widget()) != nullptr; }));
    root->pop();
}

TEST_F(SettingsPageTest, TheMediaCardReadsWhatAnEarlierRunKept) {
    ChatLine line;
    line.id = "l42";
    line.serverId = 42;
    ChatAttachment picture;
    picture.kind = "image";
    picture.name = "dog.png";
    picture.mime = "image/png";
    line.attachment = picture;
    waitForTask(media->bytes(line));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return media->has(42); }, std::chrono::seconds(30)));
    // The clock is virtual, so the delayed write does not run until time is moved on here. Without
    // it the next store would find no index to read.
    time.advance(std::chrono::seconds(1));  // the index is written a little later

    // A new process: nothing has read the store yet when the page opens.
    media = std::make_unique<ChatMediaStore>(
        source, std::make_unique<ChatMediaFolder>(dir.filePath("support"), dir.filePath("tmp")), *prefs);
    // Unlike in the fixture, load is not called on this store, so the page itself has to bring
    // about the reading.
    AppLifecycle::instance().markFirstFrameForTest();
    VeltoFolds folds(*prefs);
    open(folds);
    ScreenProbe probe(root.get());
    // The same count and size as in the run that kept the picture, now taken from the folder.
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Kept · 1 item, 11 bytes"); }));
}

TEST_F(SettingsPageTest, TranscriberCardShowsTheEnglishModelAndItsCaptionsRowSwitchesCaptions) {
    VeltoFolds folds(*prefs);
    // Open before the page is built, so the captions row is there without a click on the card.
    folds.set("zavevid.settings.transcriber", true);
    open(folds);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Captions on video messages") != nullptr; }));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("The on-device English model is ready"); }));
    // Captions are process-wide and may be on or off here, so the test flips whatever it finds and
    // puts it back at the end.
    const bool before = VideoCaptions::instance().on();
    ToggleSwitch* captions = nullptr;
    for (auto* toggle : root->findChildren<ToggleSwitch*>())
        if (toggle->accessibleName() == QStringLiteral("Captions on video messages")) captions = toggle;
    ASSERT_NE(captions, nullptr);
    captions->toggled(!before);
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::currentWidget() != nullptr; }));
    EXPECT_EQ(VideoCaptions::instance().on(), !before);
    // The banner names the new state: with captions on before, it says "off."
    EXPECT_TRUE(NotificationBar::showing(QStringLiteral("Captions on video messages: ") + (before ? "off." : "on.")));
    // Waited for, so the old setting is back before the next test starts.
    waitForTask(VideoCaptions::instance().setOn(before));
}

}  // namespace
}  // namespace velto
