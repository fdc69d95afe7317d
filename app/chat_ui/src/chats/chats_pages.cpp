/*
 * Puts the Chat place, the Yourself page and its thread page into the route registry, each as a
 * function that makes the page under the parent it is given. registerPages has to run before one
 * of these routes can be opened by name.
 */
#include "chat_ui/src/chats/chats_pages.h"

#include "chat_ui/src/chats/chats_page.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "chat_ui/src/chats/yourself_thread_page.h"
#include "platform/src/preferences.h"
#include "toolkit/src/route_registry.h"

#include <QVariantMap>

namespace velto::chatsPages {

namespace {

QString placeChat() { return QStringLiteral("place.chat"); }

}  // namespace

void registerPages() {
    // The home screen hands its app-bar actions over as {"actions": list of widgets}.
    RouteRegistry::add(placeChat(), [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        // With no "actions" entry, or one of another type, this is an empty list, and the page
        // opens without extra actions.
        const QList<QWidget*> actions = settings.arguments.toMap().value(QStringLiteral("actions")).value<QList<QWidget*>>();
        return new ChatsPage(nullptr, actions, Preferences::instance(), parent);
    });
    RouteRegistry::add(yourself, [](const RouteSettings&, QWidget* parent) -> QWidget* { return new YourselfPage(parent); });
    RouteRegistry::add(yourselfThread, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        return new YourselfThreadPage(settings.arguments.toMap().value(QStringLiteral("id")).toString(), parent);
    });
}

}  // namespace velto::chatsPages
