// The conversation page's slots that start-up fills: the words under the Yourself row, the
// way to the app's settings page from the chat pages, the photo editor behind "Edit", and the
// page itself in the route registry, where the chats list opens it by a chat's key.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "one/src/home/settings_page.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"

namespace velto {

namespace {

// The settings page over the context, for the data saver's "Change"; done once it is closed.
QCoro::Task<> openDataSaverSettings(QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !RouteRegistry::has(shellPages::settings)) co_return;
    co_await RouteRegistry::push(navigator, shellPages::settings);
}

// The page of a conversation route: a friend's chat, a group's, or the chat with that key
// ("self", "here", "u<friend>" or "g<group>"), on its thread.
QWidget* conversationPage(const RouteSettings& settings, QWidget* parent) {
    const QVariantMap arguments = settings.arguments.toMap();
    const QString key = arguments.value(appRoutes::key).toString();
    VeltoChatPage page;
    if (arguments.contains(appRoutes::userId)) {
        page.userId = arguments.value(appRoutes::userId).toLongLong();
    } else if (arguments.contains(appRoutes::groupId)) {
        page.groupId = arguments.value(appRoutes::groupId).toLongLong();
    } else if (key == QLatin1String("self")) {
        page.yourself = true;
        page.threadId = QStringLiteral("other-devices");
    } else if (key == QLatin1String("here")) {
        page.here = true;
    } else if (const Conversation* chat = VeltoChat::instance().conversation(key)) {
        page.userId = chat->userId();
        page.groupId = chat->groupId();
    } else if (key.startsWith(QLatin1Char('g'))) {
        page.groupId = key.mid(1).toLongLong();
    } else {
        // A friend without lines yet: the page makes the chat.
        page.userId = key.mid(1).toLongLong();
    }
    const QString thread = arguments.value(appRoutes::thread).toString();
    if (!thread.isEmpty()) page.threadId = thread;
    return new ChatPageView(page, parent);
}

}  // namespace

SubsystemWiring chatPageWiring() {
    using wiring::set;
    return {QStringLiteral("conversation page"),
            {
                set(VELTO_SLOT(VeltoChatHooks::hooks.yourselfSubtitle), QStringLiteral("Lists, Scans, Doc Signing")),
                set(VELTO_SLOT(VeltoChatHooks::hooks.openDataSaverSettings),
                    openDataSaverSettings),
                wiring::step(
                    QStringLiteral("RouteRegistry::conversation"),
                    [] { RouteRegistry::add(appRoutes::chat, conversationPage); },
                    [] { return RouteRegistry::has(appRoutes::chat); }),
                set(VELTO_SLOT(VeltoChatHooks::hooks.editPicture),
                    editPhoto),
                wiring::step(
                    QStringLiteral("RouteRegistry::photoEditor"), registerPhotoEditorPages,
                    [] { return RouteRegistry::has(photoEditorPages::editor); }),
                set(VELTO_SLOT(SettingsPage::hooks.viewAllMedia),
                    ChatMediaPage::openAll),
            }};
}

}  // namespace velto
