// Every page pushed on the root screen's navigator, however the push site made its route, sits in
// the member's text size and, unless it covers the whole window, over the home's bar and under
// the pinned chips. Driven through the root offscreen, on a chat engine of the test's own.
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/velto_account_gate.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/conversation_settings/conversation_settings_page.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "media/src/ui/media_viewer_page.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/push_handlers.h"
#include "one/src/service_wiring.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/velto_profile_page.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/bottom_bar.h"
#include "ui/src/bars/pinned_chips.h"
#include "ui/src/page_frame.h"
#include "ui/src/text_size.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// The texts of a conversation travel as they are here.
struct PlainKeys : MessageKeys {
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64>) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64>) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

// Fills one slot of a production wiring table, as start-up does.
void fillSlot(const SubsystemWiring& table, const void* filled) {
    // Rows are matched by the address of the hook, so the caller passes a pointer to the live
    // hooks member and not to a copy. The first match is filled and ends the search.
    for (const HookSlot& slot : table.hookSlots)
        if (slot.slot == filled) return slot.fill();
    // A missing row fails the test without stopping it; the message names the table that was
    // searched.
    ADD_FAILURE() << "the slot is in no row of the " << table.subsystem.toStdString() << " wiring";
}

// Runs the start-up step of that name (a page registered in the route registry).
void fillStep(const SubsystemWiring& table, const QString& step) {
    // A step has a null slot and is known by its name, so a row that fills a hook is passed over
    // even if it bears the same name.
    for (const HookSlot& slot : table.hookSlots)
        if (!slot.slot && slot.name == step) return slot.fill();
    ADD_FAILURE() << "no step " << step.toStdString() << " in the " << table.subsystem.toStdString() << " wiring";
}

// Encodes a real PNG in memory, so the media viewer gets picture bytes without a file.
QByteArray somePicture() {
    QImage image(8, 8, QImage::Format_RGB32);
    // The pixels of a new QImage are uninitialised until they are filled.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Member order matters: members are built from the top and destroyed from the bottom. The stores
// come before what is built on them, and the hook scopes come after the objects that hooks point
// at, so the hooks are put back while those objects still live.
struct RootPagesTest : ::testing::Test {
    RootPagesTest()
        : prefs(dir.filePath("preferences.json")),
          account(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", 1s)),
          notices(prefs),
          notifications(prefs, notices),
          draftsApi(SharedHttp::client(), "http://127.0.0.1:9", 1s),
          drafts(prefs, draftsApi, keys, [] { return DraftsAccount{}; }) {
        // The members are all built by now, so the hooks are already saved and emptied; what this
        // body adds to them is undone with the registry member.
        VeltoOne::hooks.appName = "Velto One";
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(); };
        setup.storePath = dir.filePath("velto_chat.json");
        setup.notifications = &notifications;
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", 1s);
        chat = std::make_unique<VeltoChat>(std::move(setup));
        // Takes a raw pointer to the engine, so it is made after it. It is optional because the
        // engine does not exist until this body runs.
        services.emplace(ChatPageServices{chat.get(), &drafts, &prefs});
        RouteRegistry::add(VeltoOne::pageName("chat"),
                           [](const RouteSettings&, QWidget* parent) { return new PageFrame("Chats", parent); });
        // With requests at 2 the label is "2 friend requests", which the test looks for under each
        // route. The lambda holds this and the source holds the address of requests, so neither
        // may outlive the fixture.
        VeltoOne::hooks.chipSources.push_back({&requests, [this](QWidget*) -> std::optional<PinnedChip> {
                                             return PinnedChip{.label = QString("%1 friend requests").arg(requests.value())};
                                         }});
        AppLifecycle::instance().markFirstFrameForTest();
        // A size other than standard, so a page that misses the member's choice can be told apart
        // by its scale.
        TextSize::current().setValue(TextSizeStep::larger);
    }
    // The app goes first, while the engine, account and preferences its pages use still exist. The
    // gate and the text size are process-wide and are set back for the next test. The drain comes
    // last, to run what the closing widgets deferred before the members go.
    ~RootPagesTest() override {
        app.reset();
        VeltoAccountGate::open().setValue(false);
        TextSize::current().setValue(TextSizeStep::standard);
        Deferred::drain();
    }

    // The root screen with the home as its first page, signed in.
    void openRoot() {
        VeltoOne::keepPlacesThatShow();
        app = std::make_unique<VeltoOneApp>(account);
        app->resize(420, 760);
        app->show();
        // The home replaces the first page instead of being pushed on it, so the depth stays 1 and
        // a page opened later makes it 2.
        root()->replaceTop(PageRoute::of([this] { return home = new ZavevidHome(*chat, prefs); }));
        VeltoAccountGate::open().setValue(true);
        ScreenProbe probe(app.get());
        // home is null until the route builds its page, so it is tested before it is used. The
        // wait also asks that the bottom bar names this very home.
        ASSERT_TRUE(probe.waitFor([&] { return home && home->ready() && ZavevidBottomBar::home() == home; }, 11s, 100ms));
    }
    Navigator* root() const { return app->navigator(); }

    // Declared first, so the virtual clock is in place before the services are built and outlives
    // them.
    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs;
    MemorySecureStore secure;
    VeltoAccount account;
    VeltoNotifications notices;
    ChatNotifications notifications;
    std::unique_ptr<VeltoChat> chat;
    PlainKeys keys;
    ApiClient draftsApi;
    ChatDrafts drafts;
    std::optional<ChatPageServices::Scope> services;
    ValueNotifier<int> requests{2};
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    // Saves the hooks, then empties these four lists, so entries left by other wiring cannot add a
    // chip or an add-on to the pages.
    ScopedRestore<VeltoOne::Hooks> registry{VeltoOne::hooks, [](VeltoOne::Hooks& hooks) {
        hooks.homeStarted.clear();
        hooks.homeEnded.clear();
        hooks.addOns.clear();
        hooks.chipSources.clear();
    }};
    RouteRegistry::Scope routes;
    // The pages stand without the recovery asks here: those read the service (their own test).
    ScopedRestore<SignedInLayer::Hooks> noAsks{SignedInLayer::hooks, [](SignedInLayer::Hooks& hooks) { hooks.wrapPage = nullptr; }};
    std::unique_ptr<VeltoOneApp> app;
    // Belongs to the widgets under app, so it must not be used once app is reset.
    ZavevidHome* home = nullptr;
};

// Makes a finder for one page type. findChild searches below the route's widget and not the widget
// itself, so the result is null until a page of that type sits inside the route.
template <typename Page>
std::function<QWidget*(QWidget*)> findPage() {
    return [](QWidget* route) -> QWidget* { return route->findChild<Page*>(); };
}

TEST_F(RootPagesTest, EveryPushedPageHasTheTextSizeAndAllButFullScreenOnesTheBarAndTheChips) {
    openRoot();
    // Both are filled before the cases run: the profile case calls its hook directly, and an empty
    // one could not be called.
    fillStep(chatPageWiring(), QStringLiteral("RouteRegistry::conversation"));
    fillSlot(recoveryWiring(), &AppearOfflinePills::hooks.openProfile);
    // The member's size multiplies the app's own scale, so the expected value is taken from both
    // and not written as a number.
    const double chosenScale = ScreenSettings::app().textScale * TextSize::factor(TextSizeStep::larger);

    struct Case {
        const char* what;
        std::function<void()> push;
        std::function<QWidget*(QWidget* route)> page;  // the pushed page inside its route
        bool fullScreen;
    };
    const std::vector<Case> cases{
        {"a chat from a member page",
         [&] {
             startTask("member page", MemberProfilePage::open(root(), 5, QString("Robin")));
             // The chat is asked for from the member page on top, so this case ends two pages
             // above the home, at depth 3.
             startTask("member chat", MemberPageHooks::chatAction()(root()->current()->widget(), 5));
         },
         findPage<ChatPageView>(), false},
        {"a chat from a notice", [] { startTask("notice chat", PushHandlers::appSteps().openChat(5)); },
         findPage<ChatPageView>(), false},
        {"the chat reopened at start",
         [&] {
             // The kept text is written first because reopen is given these preferences to read it
             // from.
             prefs.setText(VeltoChatPage::openKey, "5|0|");
             VeltoChatPage::reopen(root(), prefs);
         },
         findPage<ChatPageView>(), false},
        {"the own profile", [&] { AppearOfflinePills::hooks.openProfile(root()); }, findPage<VeltoProfilePage>(), false},
        {"chat media", [&] { startTask("chat media", ChatMediaPage::open(root(), "u5", "Robin")); },
         findPage<ChatMediaPage>(), false},
        {"conversation settings",
         [&] { startTask("conversation settings", ConversationSettingsPage::open(root(), 5)); },
         findPage<ConversationSettingsPage>(), false},
        {"the media viewer",
         [&] {
             ViewableMedia picture;
             picture.bytes = somePicture();
             picture.name = "beach.png";
             startTask("media viewer", MediaViewerPage::open(root(), {picture}));
         },
         findPage<MediaViewerPage>(), false},
        {"a full-screen video",
         [&] {
             auto route = PageRoute::of([] { return new QLabel("Full-screen video"); });
             // Set before the route is opened, since the root decides on the bar and the chips for
             // a pushed route.
             route->setFullScreen(true);
             root()->open(std::move(route));
         },
         [](QWidget* route) -> QWidget* { return route->findChild<QLabel*>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the home, so a depth of 2 or more can come only from this case's own push.
        root()->popUntilFirst();
        c.push();
        ScreenProbe probe(app.get());
        // At least 2 and not exactly 2, because the member chat stands on top of the member page.
        ASSERT_TRUE(probe.waitFor([&] { return root()->depth() >= 2 && c.page(root()->current()->widget()); }));
        QWidget* route = root()->current()->widget();
        QWidget* page = c.page(route);
        // Read at the page itself, so a scale that stops at an outer widget is not enough.
        EXPECT_DOUBLE_EQ(ScreenSettings::of(page).textScale, chosenScale);
        auto* bar = route->findChild<VeltoBottomBar*>();
        auto* chips = route->findChild<PinnedChips*>();
        // Nothing is laid over a full-screen route, so both must be absent and the checks below do
        // not apply.
        if (c.fullScreen) {
            EXPECT_EQ(bar, nullptr);
            EXPECT_EQ(chips, nullptr);
            continue;
        }
        ASSERT_NE(bar, nullptr) << "the home's bar";
        // Asks whether the bar would show if the route did, whatever the state of the widgets
        // above the route.
        EXPECT_TRUE(bar->isVisibleTo(route));
        ASSERT_NE(chips, nullptr);
        ASSERT_EQ(chips->chips().size(), 1u);
        EXPECT_EQ(chips->chips().front()->chip().label, "2 friend requests");
        // findChildren also counts nested layers, so a page wrapped twice would give 2.
        EXPECT_EQ(route->findChildren<SignedInLayer*>().size(), 1) << "wrapped once";
    }

    // The member page lays itself into the root's layers; it is not wrapped a second time.
    root()->popUntilFirst();
    startTask("member page", MemberProfilePage::open(root(), 5, QString("Robin")));
    // Checked with no wait: the open task pushes its route before it first suspends.
    ASSERT_EQ(root()->depth(), 2);
    QWidget* memberRoute = root()->current()->widget();
    ASSERT_NE(memberRoute->findChild<MemberProfilePage*>(), nullptr);
    EXPECT_EQ(memberRoute->findChildren<SignedInLayer*>().size(), 1);
    EXPECT_EQ(memberRoute->findChildren<VeltoBottomBar*>().size(), 1);
}

}  // namespace
}  // namespace velto
