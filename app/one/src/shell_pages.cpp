/*
 * Registers the shell's routes together with the chats and group pages, and gives the login
 * practice service a way to open the sign-in page. registerPages only hands over builders;
 * fillPageHooks looks into the registry, so it has to run after the sign-in page is registered.
 */
#include "one/src/shell_pages.h"

#include "account/src/services/login_practice.h"
#include "account/src/ui/account_pages.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_pages.h"
#include "one/src/home/settings_page.h"
#include "one/src/home/zavevid_home.h"
#include "platform/src/preferences.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "ui/src/controls/velto_folds.h"

#include <QVariantMap>

namespace velto::shellPages {

void registerPages() {
    // The instances are fetched inside the builder, so when the page is made rather than at
    // registration.
    RouteRegistry::add(home, [](const RouteSettings&, QWidget* parent) {
        return new ZavevidHome(VeltoChat::instance(), Preferences::instance(), parent);
    });
    RouteRegistry::add(settings, [](const RouteSettings&, QWidget* parent) {
        return new SettingsPage(VeltoFolds::instance(), Preferences::instance(), ChatMediaStore::instance(),
                                VeltoProfile::instance(), parent);
    });
    chatsPages::registerPages();
    groupPages::registerPages();
}

void fillPageHooks() {
    if (RouteRegistry::has(accountPages::signIn)) {
        LoginPractice::hooks.openPracticePage = []() -> QCoro::Task<bool> {
            Navigator* root = Navigator::root();
            // False means there was no navigator to open the page on. True means the page was
            // opened and has closed again, whatever the member did there.
            if (!root) co_return false;
            auto closed = RouteRegistry::push(root, accountPages::signIn, QVariantMap{{accountPages::practiceKey, true}});
            co_await closed;
            co_return true;
        };
    }
}

}  // namespace velto::shellPages
