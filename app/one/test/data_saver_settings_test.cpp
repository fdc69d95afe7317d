// The data saver's "Change" under a chat video, with the hook slots start-up fills: it opens the
// app's settings page.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(DataSaverNote, ItsChangeOpensTheSettingsPageThatStartUpNames) {
    VirtualTime time;
    ScopedRestore<VeltoChatHooks::Hooks> hooks{VeltoChatHooks::hooks};
    for (const HookSlot& slot : chatPageWiring().hookSlots) {
        if (slot.slot == &VeltoChatHooks::hooks.openDataSaverSettings) slot.fill();
    }
    ASSERT_TRUE(VeltoChatHooks::hooks.openDataSaverSettings);
    VeltoChatHooks::hooks.dataSaverOn = [] { return true; };
    // The settings page itself is tested on its own; here it stands in by its name.
    const bool registered = RouteRegistry::has(shellPages::settings);
    RouteRegistry::add(shellPages::settings, [](const RouteSettings&, QWidget* parent) -> QWidget* {
        auto* page = new QLabel(QStringLiteral("Settings page"), parent);
        page->setObjectName(QStringLiteral("settingsStandIn"));
        return page;
    });
    {
        Navigator root;
        Navigator::setRoot(&root);
        root.resize(420, 760);
        root.open(PageRoute::of([] {
            auto* chat = new QWidget;
            new DataSaverNote(Qt::black, chat);
            return chat;
        }));
        root.show();
        ScreenProbe probe(&root);
        ASSERT_TRUE(probe.click("Change"));
        EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Settings page"); }));
        Navigator::setRoot(nullptr);
    }
    Deferred::drain();
    if (registered) shellPages::registerPages();
}

}  // namespace
}  // namespace velto
