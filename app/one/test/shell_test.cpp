// The root screen and the page hooks that start-up fills from the route registry.
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/account_welcome_page.h"
#include "account/src/ui/velto_account_gate.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "media/src/ui/web_drop_layer.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/shell_pages.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/bottom_bar.h"
#include "ui/src/bars/pinned_chips.h"
#include "ui/src/text/velto_hold_loupe.h"
#include "ui/src/text_size.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The fixture guards state shared by the whole process: text size, routes and the practice hooks.
// TearDown runs after the test's locals are gone but before the members below are destroyed, so it
// still sees the test's own registry and hooks.
struct ShellTest : ::testing::Test {
    void TearDown() override {
        TextSize::current().setValue(TextSizeStep::standard);
        Deferred::drain();
    }
    // The first test registers a route that captures a local by reference, so that route must not
    // be called once the test body has returned.
    RouteRegistry::Scope registry;
    // Empty, whatever the start-up wiring of an earlier test left in them.
    ScopedRestore<LoginPractice::Hooks> practiceHooks{LoginPractice::hooks, LoginPractice::Hooks{}};
};

TEST_F(ShellTest, ThePracticeHookOpensTheRegisteredSignInPageOnlyOnceThereIsOne) {
    shellPages::fillPageHooks();
    EXPECT_FALSE(LoginPractice::hooks.openPracticePage) << "no sign-in page yet, so no practice";

    QVariant arguments;
    RouteRegistry::add(accountPages::signIn, [&](const RouteSettings& settings, QWidget* parent) {
        arguments = settings.arguments;
        return new QLabel("Log in", parent);
    });
    // The first run found no sign-in page and left the hook empty, so the hooks are filled again
    // now that the route exists.
    shellPages::fillPageHooks();
    ASSERT_TRUE(LoginPractice::hooks.openPracticePage);
    Navigator root;
    // The hook takes no navigator as an argument, so the root has to be set before it is called.
    Navigator::setRoot(&root);
    root.open(PageRoute::of([] { return new QLabel("Home"); }));
    // Three states matter here: empty while the page is open, then true or false as the hook's
    // answer.
    std::optional<bool> opened;
    // A coroutine lambda reaches its captures through the lambda object, so it is kept in a named
    // local that outlives the suspended call.
    auto practise = [&]() -> QCoro::Task<> { opened = co_await LoginPractice::hooks.openPracticePage(); };
    // Not awaited: a QCoro task starts at once and runs to its first suspension, so the depth can
    // be checked on the next line without an event loop.
    practise();
    ASSERT_EQ(root.depth(), 2);
    EXPECT_EQ(root.current()->settings().name, accountPages::signIn);
    EXPECT_EQ(arguments.toMap().value(accountPages::practiceKey), QVariant(true));
    // This asks whether the optional is empty, so an early answer of false would fail too.
    EXPECT_FALSE(opened) << "completes when the page closes";
    root.pop();
    EXPECT_EQ(opened, true);
}

TEST_F(ShellTest, TheRootScreenOpensTheGateInTheTextSizeWithTheThemesInstalled) {
    VeltoOne::hooks.appName = "Velto One";
    // Declared before the preferences, so the directory is removed only after they and the account
    // are destroyed.
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    MemorySecureStore secure;
    VeltoAccount account(prefs, secure,
                         std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", std::chrono::seconds(1)));
    VeltoOneApp::installThemes();
    // Either palette passes, because the test does not choose between light and dark.
    EXPECT_TRUE(Theme::app().scheme.primary == AppTheme::light().scheme.primary ||
                Theme::app().scheme.primary == AppTheme::dark().scheme.primary);
    shellPages::registerPages();

    VeltoOneApp app(account);
    app.resize(420, 760);
    app.show();
    EXPECT_EQ(Navigator::root(), app.navigator());
    ASSERT_EQ(app.navigator()->depth(), 1);
    EXPECT_EQ(app.navigator()->current()->settings().name, "account gate");
    // The null check on welcomePage() matters: without it, a gate with neither page yet would
    // compare null with null and end the wait too soon.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* gate = app.findChild<VeltoAccountGate*>();
        return gate && gate->welcomePage() && gate->shown() == gate->welcomePage();
    }));

    EXPECT_EQ(app.findChild<VeltoBottomBar*>(), nullptr) << "no home bar before sign-in";
    auto* loupe = app.findChild<VeltoHoldLoupe*>();
    ASSERT_NE(loupe, nullptr);
    EXPECT_TRUE(loupe->isAncestorOf(app.navigator())) << "the magnifier is around the whole app";
    auto* gateLayers = app.findChild<WebDropLayer*>();
    ASSERT_NE(gateLayers, nullptr);
    // findChild searches all depths, so this proves that the gate is somewhere inside the layer,
    // not that it is a direct child.
    EXPECT_NE(gateLayers->findChild<VeltoAccountGate*>(), nullptr) << "the drop layer is around the route";
    auto* signedIn = gateLayers->findChild<SignedInLayer*>();
    ASSERT_NE(signedIn, nullptr);
    EXPECT_EQ(signedIn->chips(), nullptr) << "no pinned chips before sign-in";

    // A larger text size lays the gate out again at the new scale.
    TextSize::current().setValue(TextSizeStep::large);
    QCoreApplication::processEvents();
    VeltoAccountGate* gate = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // More than one gate may exist around the new layout, so every one is looked at and a
        // visible one is taken, not just the first found.
        for (auto* found : app.findChildren<VeltoAccountGate*>()) {
            if (found->isVisible()) gate = found;
        }
        return gate != nullptr;
    }));
    // With an app scale of 1.0, the gate must read 1.2.
    EXPECT_DOUBLE_EQ(ScreenSettings::of(gate).textScale, ScreenSettings::app().textScale * 1.2);

    // Signed in, the gate shows the registered home screen.
    std::unique_ptr<QWidget> home(RouteRegistry::make(shellPages::home));
    EXPECT_NE(qobject_cast<ZavevidHome*>(home.get()), nullptr);
}

TEST_F(ShellTest, PinnedChipsStandAboveEveryPageOnlyWhileTheSignedInAppIsOpen) {
    ScopedRestore places(VeltoOne::places(), builtInPlaces());
    // The chip labels are compared as exact lists below, so sources added by earlier wiring would
    // break them.
    ScopedRestore homeLists(VeltoOne::hooks, [](VeltoOne::Hooks& hooks) {
        hooks.homeStarted.clear();
        hooks.homeEnded.clear();
        hooks.addOns.clear();
        hooks.chipSources.clear();
    });
    // Declared before the layer, so the layer is destroyed first and the notifier outlives its use
    // there.
    ValueNotifier<int> requests(2);
    VeltoOne::hooks.chipSources.push_back({&requests, [&requests](QWidget*) -> std::optional<PinnedChip> {
                                         if (requests.value() == 0) return std::nullopt;
                                         return PinnedChip{.label = QString("%1 friend requests").arg(requests.value())};
                                     }});
    VeltoAccountGate::open().setValue(false);
    // The page stands bare in the chips here, whatever wrapper the production wiring of an
    // earlier test of this program put around it.
    ScopedRestore bare(SignedInLayer::hooks, [](SignedInLayer::Hooks& hooks) { hooks.wrapPage = nullptr; });
    SignedInLayer layer([](QWidget* parent) { return new QLabel("Pushed page", parent); });
    QWidget* page = layer.content();
    // Gives an empty list both for no chip bar and for a bar without chips, so the tests for a
    // missing bar check chips() itself.
    const auto chipLabels = [&layer] {
        QStringList labels;
        if (layer.chips())
            for (PinnedChipView* chip : layer.chips()->chips()) labels << chip->chip().label;
        return labels;
    };
    EXPECT_EQ(layer.chips(), nullptr) << "no chips before sign-in";

    VeltoAccountGate::open().setValue(true);
    EXPECT_EQ(chipLabels(), QStringList{"2 friend requests"});
    EXPECT_EQ(layer.chips()->child(), page) << "the page stays the same widget";
    requests.setValue(0);
    EXPECT_TRUE(chipLabels().isEmpty());
    // Going from 0 back to 1 shows that a source which gave no chip is still followed.
    requests.setValue(1);
    EXPECT_EQ(chipLabels(), QStringList{"1 friend requests"});

    VeltoAccountGate::open().setValue(false);
    EXPECT_EQ(layer.chips(), nullptr) << "signed out, the page stands alone again";
    EXPECT_EQ(layer.content(), page);
    // Qt deletes children with their parent, so the page must be back under the layer and not left
    // under the chips that were taken away.
    EXPECT_EQ(page->parentWidget(), &layer);
}

}  // namespace
}  // namespace velto
