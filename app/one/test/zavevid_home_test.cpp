// The home screen offscreen, on a chat engine of its own with nobody signed in: the place it
// restores, back to Chat, the bar's counts, and the share sheet of the Camera tab with the
// start-up wiring's sends, chat picker and save.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/feed_refresh.h"
#include "one/src/home/camera_share.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/bottom_bar.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/nav_history.h"
#include "ui/src/page_frame.h"
#include "ui/src/scroll_behavior.h"

#include "toolkit/src/ui/list_row.h"
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Opens a real ZavevidHome on a navigator and steers it through stored preferences, hooks, history
// and clicks, then reads its current place, its bar and the widgets shown. HomeTest supplies the
// engine, the preferences and two pages; a test sets what the home reads at its start and only
// then calls openHome. Guards put the static tables back, and resetting root ends the home
// together with its bar. The feed's fetching is tested without a home, on a plain QObject and
// virtual time.
ChatLine unseenLine(const QString& id, qint64 serverId) {
    ChatLine line;
    line.id = id;
    line.text = "hello " + id;
    line.serverId = serverId;
    return line;
}

// The order of the members matters: prefs lies in dir, notices uses prefs, notifications uses
// both, and chat holds a pointer to notifications, so each is built after what it needs and
// destroyed before it. root comes after chat and prefs because the home on it works with both.
struct HomeTest : ::testing::Test {
    // Empty, whatever the start-up wiring of an earlier test left in them: a test fills what it uses.
    ScopedRestore<CameraShare::Hooks> cameraShareHooks{CameraShare::hooks, CameraShare::Hooks{}};
    HomeTest()
        : prefs(dir.filePath("preferences.json")), notices(prefs), notifications(prefs, notices) {
        // The members are built before this body runs, so registry has already kept the old hooks
        // and the name set here is undone with them. The same goes for routes and the pages added
        // below.
        VeltoOne::hooks.appName = "Velto One";
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(); };
        setup.storePath = dir.filePath("velto_chat.json");
        setup.notifications = &notifications;
        // A loopback address, so a request that is sent stays on this computer.
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", 1s);
        chat = std::make_unique<VeltoChat>(std::move(setup));
        // Chat and Map have pages in this build; Feed does not.
        for (const QString id : {"chat", "map"}) {
            // id is captured by value, because the builder runs later, when the loop variable is
            // gone. The titles "Chats" and "Map" are what the tests look for to tell which place
            // is shown.
            RouteRegistry::add(VeltoOne::pageName(id), [id](const RouteSettings&, QWidget* parent) {
                return new PageFrame(id == "chat" ? "Chats" : "Map", parent);
            });
        }
        AppLifecycle::instance().markFirstFrameForTest();
    }
    // root is reset here and not left to the destruction of the members, because the drain has to
    // come after the home's end and while chat and prefs still exist.
    ~HomeTest() override {
        root.reset();
        Deferred::drain();
    }

    // The home on a root navigator, once it has shown its place.
    ZavevidHome* openHome() {
        // Takes out the places that cannot be shown: broadcast, which has no page here, and camera
        // while CameraShare::hooks.capture is empty. A test that needs the camera therefore sets
        // that hook before it calls openHome.
        VeltoOne::keepPlacesThatShow();
        root = std::make_unique<Navigator>();
        Navigator::setRoot(root.get());
        root->resize(420, 760);
        // home is set when the page is built and is valid only until root is reset; each call of
        // openHome gives a new one.
        root->open(PageRoute::of([this] { return home = new ZavevidHome(*chat, prefs); }));
        root->show();
        ScreenProbe probe(root.get());
        // EXPECT and not ASSERT, since ASSERT leaves with a plain return, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(probe.waitFor([&] { return home->ready(); }, 11s, 100ms));
        return home;
    }

    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs;
    VeltoNotifications notices;
    ChatNotifications notifications;
    std::unique_ptr<VeltoChat> chat;
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    // Empties the lists that start-up rows add to, so that callbacks left by an earlier test do
    // not act on this home, and leaves the other hooks as they are.
    ScopedRestore<VeltoOne::Hooks> registry{VeltoOne::hooks, [](VeltoOne::Hooks& hooks) {
        hooks.homeStarted.clear();
        hooks.homeEnded.clear();
        hooks.addOns.clear();
        hooks.chipSources.clear();
    }};
    RouteRegistry::Scope routes;
    std::unique_ptr<Navigator> root;
    ZavevidHome* home = nullptr;
};

TEST_F(HomeTest, TheChatLeftOpenComesBackOverTheHomeUnlessAStartHookChoseThePlace) {
    // The reopened page works on this test's engine; its texts travel as they are.
    struct PlainKeys : MessageKeys {
        QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
        QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
        QString open(const QString& text, std::optional<qint64>) const override { return text; }
        QString openWithin(const QString& line, std::optional<qint64>) const override { return line; }
        bool isUnreadable(const QString&) const override { return false; }
    } keys;
    ApiClient draftsApi(SharedHttp::client(), "http://127.0.0.1:9", 1s);
    ChatDrafts drafts(prefs, draftsApi, keys, [] { return DraftsAccount{}; });
    // The page gets pointers to this test's engine, drafts and preferences, so drafts is declared
    // before the scope, and root is reset at the end of a round, while they all still exist.
    ChatPageServices::Scope services(ChatPageServices{chat.get(), &drafts, &prefs});

    struct Case {
        QString stored;
        bool hookChoosesPlace;
        std::optional<QString> reopenedKey;
    };
    bool hookChooses = false;
    // Registered once for the five rounds; it reads hookChooses by reference, so a round only
    // flips the flag. Answering true tells the home that the place is chosen, and the stored chat
    // then stays closed.
    VeltoOne::hooks.homeStarted.push_back([&hookChooses](QWidget*, std::function<void(const QString&)> goTo) {
        if (hookChooses) goTo("map");
        return hookChooses;
    });
    // The first field of the stored text is a member and the second a group, with 0 for none:
    // "5|0|" gives the key u5 and "0|9|" gives g9. A circle, or text that is no chat at all,
    // reopens nothing.
    for (const Case& c : std::vector<Case>{{"5|0|", false, "u5"},
                                           {"0|9|", false, "g9"},
                                           {"5|0|", true, std::nullopt},
                                           {"circle:3|0|", false, std::nullopt},
                                           {"not a chat", false, std::nullopt}}) {
        SCOPED_TRACE(c.stored.toStdString() + (c.hookChoosesPlace ? ", a hook chose the place" : ""));
        prefs.setText(VeltoChatPage::openKey, c.stored);
        prefs.remove(ZavevidHome::placeKey);  // a place a hook chose is kept as the last one
        hookChooses = c.hookChoosesPlace;
        openHome();
        ScreenProbe probe(root.get());
        // The result is left unchecked on purpose: three of the five rounds expect nothing over
        // the home, and there the wait runs out after giving a wrongly reopened chat time to
        // appear.
        probe.waitFor([&] { return root->canPop(); }, 500ms);
        auto* page = root->current() ? qobject_cast<ChatPageView*>(root->current()->widget()) : nullptr;
        if (c.reopenedKey) {
            ASSERT_NE(page, nullptr) << "the chat left open is shown again";
            EXPECT_EQ(page->state().page.key(), *c.reopenedKey);
        } else {
            EXPECT_FALSE(root->canPop()) << "only the home shows";
        }
        // A reopened chat lies over the home and does not change its place, so only the round with
        // the hook ends on the map.
        EXPECT_EQ(home->current().id, c.hookChoosesPlace ? "map" : "chat");
        // Taken down within the round, so that the next one starts without this home's pages and
        // without work they have put off.
        root.reset();
        Deferred::drain();
    }
}

TEST_F(HomeTest, RestoresTheStoredPlaceButNotTheCameraOrAPlaceThatIsGone) {
    struct Case {
        QString stored;
        QString shown;
    };
    // With a capture the camera stays among the places, so the case "camera" shows that a stored
    // camera is passed over although it is there.
    CameraShare::hooks.capture = [](QWidget*) -> QCoro::Task<std::optional<CapturedMedia>> { co_return std::nullopt; };
    // broadcast is dropped for want of a page and nowhere was never a place; both fall back to
    // chat, as the camera does.
    for (const Case& c : std::vector<Case>{{"map", "map"}, {"camera", "chat"}, {"broadcast", "chat"}, {"nowhere", "chat"}}) {
        prefs.setText(ZavevidHome::placeKey, c.stored);
        ZavevidHome* shown = openHome();
        EXPECT_EQ(shown->current().id, c.shown) << "stored " << c.stored.toStdString();
        EXPECT_EQ(ZavevidBottomBar::home(), shown);
        root.reset();
        EXPECT_EQ(ZavevidBottomBar::home(), nullptr) << "a home that goes takes its bar along";
    }
}

TEST_F(HomeTest, BackOnAnotherPlaceGoesToChatAndTheChoiceIsStored) {
    // No place is stored in the fresh preferences, so the home starts on chat.
    ZavevidHome* shown = openHome();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.shows("Chats"));
    shown->goTo("map");
    EXPECT_TRUE(probe.shows("Map"));
    EXPECT_EQ(prefs.getText(ZavevidHome::placeKey), "map");

    // The page gets the focus first, so that Alt+Left is tried from inside the place and still has
    // to reach the home.
    shown->page()->setFocus();
    probe.press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shown->current().id, "chat");
    EXPECT_TRUE(probe.shows("Chats"));
    EXPECT_EQ(prefs.getText(ZavevidHome::placeKey), "chat");
    EXPECT_FALSE(shown->back()) << "back on Chat leaves the app";
}

TEST_F(HomeTest, BackAndForwardWalkThePlacesLeftWithoutAddingToTheHistory) {
    ZavevidHome* shown = openHome();
    ScreenProbe probe(root.get());
    NavHistory& history = NavHistory::instance();
    shown->goTo("map");
    // The move from chat to map records the place that was left, so there is one entry. Going back
    // moves it to the other side, 0 behind and 1 ahead, and going forward brings it back, 1 and 0.
    ASSERT_EQ(history.placeCount(), 1);

    history.back(shown);
    EXPECT_EQ(shown->current().id, "chat");
    EXPECT_TRUE(probe.shows("Chats"));
    // A step through the history is stored like a tap on the bar, so the next start opens the
    // place where the walk ended.
    EXPECT_EQ(prefs.getText(ZavevidHome::placeKey), "chat");
    EXPECT_EQ(history.placeCount(), 0) << "walking back is no move of its own";
    EXPECT_EQ(history.aheadCount(), 1);

    history.forward(shown);
    EXPECT_EQ(shown->current().id, "map");
    EXPECT_TRUE(probe.shows("Map"));
    EXPECT_EQ(history.placeCount(), 1);
    EXPECT_EQ(history.aheadCount(), 0);
}

TEST_F(HomeTest, EveryWrappedPageHasTheHomeBarOnlyWhileTheHomeIsThere) {
    // Searches anew at each call, because the bar leaves the page and comes back; a kept pointer
    // could outlive its widget.
    const auto barUnder = [](QWidget* page) { return page->findChild<VeltoBottomBar*>(); };
    // Made while there is no home and kept until one has started, to show that a wrapped page
    // follows the home's coming and does not decide once when it is built.
    std::unique_ptr<QWidget> before(ZavevidBottomBar::wrap([](QWidget* parent) { return new QLabel("Pushed", parent); }));
    EXPECT_EQ(barUnder(before.get()), nullptr) << "no bar before a home has started";

    ZavevidHome* shown = openHome();
    std::unique_ptr<QWidget> pushed(ZavevidBottomBar::wrap([](QWidget* parent) { return new QLabel("Pushed", parent); }));
    pushed->show();
    ASSERT_NE(barUnder(pushed.get()), nullptr);
    ASSERT_NE(barUnder(before.get()), nullptr) << "a page made earlier gets the bar too";
    ScreenProbe probe(pushed.get());
    EXPECT_TRUE(probe.click("Map", QAccessible::Button));
    EXPECT_EQ(shown->current().id, "map");
    // Chat and Map are the two items here, at 0 and 1. The tap in the pushed page moves the home,
    // and the bar in that page marks the new place.
    EXPECT_EQ(barUnder(pushed.get())->selected(), 1);

    // The hold is static state, so it needs its release below, or later pages would stay without a
    // bar.
    FullScreen::hold();
    EXPECT_EQ(barUnder(pushed.get()), nullptr) << "a full-screen view takes the bottom edge";
    FullScreen::release();
    ASSERT_NE(barUnder(pushed.get()), nullptr);

    // The composer keeps the bar until an on-screen keyboard comes up over it.
    VeltoChatPage::composerFocused().setValue(true);
    EXPECT_NE(barUnder(pushed.get()), nullptr) << "no keyboard on screen";
    ZavevidBottomBar::keyboardInset().setValue(280);
    EXPECT_EQ(barUnder(pushed.get()), nullptr) << "the keyboard over the composer takes the bottom edge";
    VeltoChatPage::composerFocused().setValue(false);
    EXPECT_NE(barUnder(pushed.get()), nullptr) << "the composer let go of the focus";
    VeltoChatPage::fullEditorFocused().setValue(true);
    EXPECT_EQ(barUnder(pushed.get()), nullptr) << "the reply editor counts as a composer";
    // Both values are static and outlast this test, so they are set back to no focus and no
    // keyboard.
    VeltoChatPage::fullEditorFocused().setValue(false);
    ZavevidBottomBar::keyboardInset().setValue(0);

    root.reset();
    EXPECT_EQ(barUnder(pushed.get()), nullptr) << "the bar goes with the home";
}

TEST_F(HomeTest, TheChatPlaceCountsEveryUnseenLineAndTheChatsTheyAreIn) {
    for (const auto& [key, lines] : std::vector<std::pair<QString, std::vector<ChatLine>>>{
             {"u5", {unseenLine("m1", 11), unseenLine("m2", 12)}},
             {"u6", {unseenLine("m3", 13)}},
             {"u7", {}},
         }) {
        // The conversation has to exist before it can be updated; mid(1) cuts off the leading
        // letter, so "u5" gives 5.
        chat->conversationWith(key.mid(1).toLongLong());
        // The callback gets the conversation as const and returns a changed copy.
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(lines);
            return conversation.copyWith(changes);
        });
    }
    ZavevidHome* shown = openHome();
    const std::vector<VeltoBarItem> items = shown->barItems();
    // Feed has no page and the camera no capture in this test, so two items are left.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Chat");
    // Two lines in u5 and one in u6 make the count 3. The other number, from, counts the chats
    // that have such lines, so the empty u7 is left out and it is 2.
    EXPECT_EQ(items[0].count, 3);
    EXPECT_EQ(items[0].from, 2);
    EXPECT_EQ(items[1].label, "Map");
    EXPECT_EQ(items[1].count, 0);
    EXPECT_EQ(items[1].from, 0);
}

TEST(HomeFeed, TheFeedItemCountsItsPostsAndTheFeedIsFetchedOnceTheFriendsAreReadThenEveryFiveMinutes) {
    const VeltoOnePlace feed{"broadcast", "campaign", "Feed", std::nullopt, {}};
    const VeltoOnePlace map{"map", "map", "Map", std::nullopt, {}};
    // Both calls get the same numbers: the broadcast item takes the last one, 5, as its count,
    // while the map item stays at 0.
    EXPECT_EQ(ZavevidHome::barItemOf(feed, 3, 2, false, 5).count, 5);
    EXPECT_EQ(ZavevidHome::barItemOf(map, 3, 2, false, 5).count, 0);

    VirtualTime time;
    // A plain QObject is enough for the home, since only its lifetime matters to the fetching.
    auto home = std::make_unique<QObject>();
    Listenable news;
    int fetched = 0, counted = 0;
    // Stays open until complete() is called, which holds back the first fetch for as long as the
    // test likes.
    Completion<> friendsRead;
    followFeedWhileUp(home.get(), [&] { return friendsRead.wait(); }, [&] { ++fetched; }, news, [&] { ++counted; });
    time.advance(std::chrono::seconds(2));
    EXPECT_EQ(fetched, 0) << "the feed asks each friend, so it waits for the friends";
    friendsRead.complete();
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(fetched, 1) << "the first count comes right after sign-in, not five minutes later";
    // The five minutes run from the call of followFeedWhileUp and not from the first fetch: 2 s, 1
    // ms and 297 s make 299.001 s, still too early, and one more second makes 300.001 s and brings
    // the second fetch.
    time.advance(std::chrono::seconds(297));
    EXPECT_EQ(fetched, 1);
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(fetched, 2);
    time.advance(std::chrono::seconds(300));
    EXPECT_EQ(fetched, 3);
    // A change in the news only counts again and fetches nothing: fetched is still 3 at the end.
    emit news.changed();
    EXPECT_EQ(counted, 1);
    home.reset();
    // A loop still running would fetch three more times in 900 s, and the signal after it would
    // raise counted to 2.
    time.advance(std::chrono::seconds(900));
    emit news.changed();
    EXPECT_EQ(fetched, 3) << "stopped with the home";
    EXPECT_EQ(counted, 1);
}

TEST_F(HomeTest, SignedOutTheShareSheetOffersRecentChatsFeedAndSaveOnly) {
    // The rows take the first three chats in the order given. Nobody is passed over for the 0 in
    // its third field, and Di would be the fourth.
    const std::vector<ShareChat> chats{{"u1", "Ana", 1}, {"u0", "Nobody", 0}, {"u2", "Bo", 2}, {"u3", "Cy", 3}, {"u4", "Di", 4}};
    const auto titles = [](const std::vector<ShareRow>& rows) {
        QStringList out;
        for (const ShareRow& row : rows) out << row.title;
        return out;
    };
    // The second argument says whether somebody is signed in and adds "Choose…" and the two
    // "Yourself" rows; the third says whether there is a feed and adds "Feed". "Save" is in each
    // list.
    EXPECT_EQ(titles(CameraShare::rows(chats, false, true)), QStringList({"Ana", "Bo", "Cy", "Feed", "Save"}));
    EXPECT_EQ(titles(CameraShare::rows({}, false, false)), QStringList({"Save"}));
    EXPECT_EQ(titles(CameraShare::rows(chats, true, false)),
              QStringList({"Ana", "Bo", "Cy", "Choose…", "Yourself", "Yourself: On This Device", "Save"}));

    // The Camera tab opens the sheet over the home; nobody is signed in here.
    CameraShare::hooks.capture = [](QWidget*) -> QCoro::Task<std::optional<CapturedMedia>> {
        co_return CapturedMedia{"/tmp/picture.jpg", false};
    };
    ZavevidHome* shown = openHome();
    ScreenProbe probe(root.get());
    shown->goTo("camera");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Save"); }));
    EXPECT_TRUE(shown->cameraOpen());
    // The capture hook keeps the camera in the bar, so Chat, Map and Camera stand at 0, 1 and 2.
    EXPECT_EQ(shown->selectedIndex(), 2) << "the bar marks the Camera tab while the camera runs";
    EXPECT_FALSE(probe.shows("Choose…"));
    EXPECT_FALSE(probe.shows("Feed")) << "no feed in this build";
    // Closing the sheet without a choice has to end the camera's turn as well, and the home is
    // then on chat as before.
    root->pop();
    ASSERT_TRUE(probe.waitFor([&] { return !shown->cameraOpen(); }));
    EXPECT_EQ(shown->current().id, "chat");
}

TEST_F(HomeTest, EveryShareSheetRowKeepsItsWholeHeightAndTheSheetScrollsToTheLast) {
    const std::vector<ShareChat> chats{{"u1", "Ana", 1}, {"u2", "Bo", 2}, {"u3", "Cy", 3}};
    openHome();
    root->resize(420, 640);  // the sheet's share of this height holds fewer rows than there are
    // The outer optional stays empty until the sheet has answered; the inner one would be empty if
    // it closed without a choice.
    std::optional<std::optional<ShareRow>> chosen;
    startTask("offer", [](QWidget* context, std::vector<ShareRow> rows, std::optional<std::optional<ShareRow>>* answer)
                           -> QCoro::Task<> { *answer = co_await CameraShare::offer(context, std::move(rows)); }(
                           home, CameraShare::rows(chats, true, true), &chosen));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Share to…"); }));
    QList<ListRow*> rows;
    // Three chats, "Choose…", two "Yourself" rows, "Feed" and "Save" make eight. The rows are
    // looked up again at each try, since the sheet may not have built them yet.
    ASSERT_TRUE(probe.waitFor([&] {
        rows = root->findChildren<ListRow*>();
        return rows.size() == 8 && rows.back()->height() > 0;
    }));
    for (ListRow* row : rows)
        EXPECT_GE(row->height(), row->sizeHint().height()) << row->title().toStdString() << ": its second line is cut";
    ListRow* save = rows.back();
    ASSERT_EQ(save->title(), "Save");
    // The three steps up are the widget that holds the rows, the scroll area's viewport and the
    // area itself; one more wrapper in between would make the cast give nullptr.
    auto* scroll = qobject_cast<QScrollArea*>(save->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr) << "the rows scroll inside the sheet";
    // Save is the last row and can lie below the visible part, so it is scrolled into view before
    // the click.
    scroll->ensureWidgetVisible(save);
    ASSERT_TRUE(probe.click("Save"));
    ASSERT_TRUE(probe.waitFor([&] { return chosen.has_value(); }));
    ASSERT_TRUE(chosen->has_value());
    EXPECT_EQ((*chosen)->kind, ShareRow::Kind::save);
}

TEST_F(HomeTest, TheShareSheetSendsSavesAndPicksThroughTheStartUpWiring) {
    // Fills only the CameraShare rows, so that this test sets none of the other hooks in that
    // wiring.
    for (const HookSlot& row : cameraWiring().hookSlots)
        if (row.name.startsWith("CameraShare::")) row.fill();
    // shareFiles leaves its files in this static table, and the guard clears them away after the
    // test.
    ScopedRestore<VeltoChatHooks::Hooks> chatHooks{VeltoChatHooks::hooks};
    // Set after the rows are filled, so that the camera gives this fixed picture whatever they
    // have put there.
    CameraShare::hooks.capture = [](QWidget*) -> QCoro::Task<std::optional<CapturedMedia>> {
        co_return CapturedMedia{"/tmp/picture.jpg", false};
    };
    ZavevidHome* shown = openHome();
    ScreenProbe probe(root.get());

    // This computer has no photo library: Save says so instead of doing nothing.
    shown->goTo("camera");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Save"); }));
    ASSERT_TRUE(probe.click("Save"));
    EXPECT_TRUE(probe.waitFor([] { return NotificationBar::showing("Could not save it: Could not save it to the phone."); }))
        << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return !shown->cameraOpen(); }));

    // A chat row leaves the capture waiting for that chat's page, with its name and type.
    bool shared = false;
    // The hooks' tasks are named before they are awaited: g++ 12 destroys a temporary inside a
    // co_await twice, and the freed path then stood in the waiting share.
    startTask("share", [](QWidget* context, bool* done) -> QCoro::Task<> {
        auto sharing = CameraShare::hooks.shareFiles(context, "u7", CapturedMedia{"/tmp/clip.mp4", true});
        co_await sharing;
        *done = true;
    }(shown, &shared));
    ASSERT_TRUE(probe.waitFor([&] { return shared; }));
    ASSERT_TRUE(VeltoChatHooks::hooks.sharedWaiting.has_value());
    // The capture brings only a path and a flag; the waiting share has to add the name clip.mp4,
    // the last part of the path, and the type video/mp4.
    EXPECT_EQ(VeltoChatHooks::hooks.sharedWaiting->key, "u7");
    EXPECT_EQ(VeltoChatHooks::hooks.sharedWaiting->files,
              QList<ChatSharedFile>({ChatSharedFile{"/tmp/clip.mp4", "clip.mp4", "video/mp4"}}));

    // "Choose…" opens the chat picker; leaving it chooses nothing.
    std::optional<std::optional<QString>> picked;
    startTask("pick", [](QWidget* context, std::optional<std::optional<QString>>* answer) -> QCoro::Task<> {
        auto picking = CameraShare::hooks.pickChat(context);
        *answer = co_await picking;
    }(shown, &picked));
    // The engine has no conversations in this test, and the share for u7 has not made one, so the
    // picker shows its sentence for an empty list.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Share") && probe.shows("No chats to pick."); }))
        << probe.describe().toStdString();
    // Leaving the picker still ends its task: picked then has a value, and the optional inside it
    // is empty.
    Navigator::of(shown)->pop();
    ASSERT_TRUE(probe.waitFor([&] { return picked.has_value(); }));
    EXPECT_FALSE(picked->has_value());
}

}  // namespace
}  // namespace velto
