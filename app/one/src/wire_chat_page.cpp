// The conversation page's slots that start-up fills: the words under the Yourself row and the
// way to the app's settings page from the chat pages.
#include "chat_ui/src/hooks/velto_chat_hooks.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

void openSettings(QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !RouteRegistry::has(shellPages::settings)) return;
    startTask(QStringLiteral("open settings"), [](Navigator* on) -> QCoro::Task<> {
        co_await RouteRegistry::push(on, shellPages::settings);
    }(navigator));
}

}  // namespace

SubsystemWiring chatPageWiring() {
    using wiring::set;
    return {QStringLiteral("conversation page"),
            {
                set("VeltoChatHooks::yourselfSubtitle", VeltoChatHooks::yourselfSubtitle,
                    QStringLiteral("Lists, Scans, Doc Signing")),
                set("VeltoChatHooks::openSettings", VeltoChatHooks::openSettings,
                    std::function<void(QWidget*)>(openSettings)),
            }};
}

}  // namespace velto
