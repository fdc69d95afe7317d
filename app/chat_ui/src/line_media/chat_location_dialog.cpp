/*
 * Opens a dialog for a location sent in a chat, showing its accuracy, a way to the map and its
 * address. Before that it settles which location to show: a withheld one is asked for again and,
 * if still withheld, offered in return for the member's own, and a live one is refreshed. The
 * context may close during these waits, so it is held by a QPointer. The map button and the dialog
 * share a close function that is filled in only when the content is built.
 */
#include "chat_ui/src/line_media/chat_location_dialog.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "map/src/ui/place_address.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/open_in_maps.h"
#include "words/src/distance_words.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

QWidget* dialogContent(const ChatLocation& location, bool live, QWidget* parent, std::function<void()> openMap) {
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content);
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    if (const std::optional<QString> accuracy = distance_words::accuracyLine(location.accuracy ? std::optional<int>(int(*location.accuracy)) : std::nullopt)) {
        column->addWidget(VeltoDialogFrame::words(*accuracy, content));
        column->addSpacing(gap.m);
    }
    // An empty openMap leaves out the whole map part, divider included, so the address then
    // follows the accuracy directly.
    if (openMap) {
        column->addWidget(VeltoDialogFrame::words(QStringLiteral("Open it in"), content));
        auto* map = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Map"), QStringLiteral("map"), content);
        map->setMinimumHeight(48);
        // With content as the receiver, the connection ends when the dialog's content is
        // destroyed.
        QObject::connect(map, &QPushButton::clicked, content, openMap);
        column->addWidget(map);
        if (live) {
            column->addSpacing(gap.s);
            column->addWidget(VeltoDialogFrame::words(QStringLiteral("Map follows it live; ") + mapsAppName + QStringLiteral(" shows a fixed pin."), content));
        }
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
    }
    column->addWidget(new PlaceAddress(MapPoint(location.latitude, location.longitude), true, false, {}, content));
    return content;
}

}  // namespace

QString chatLocationTitle(const ChatLocation& location, Timestamp now) {
    // Goes by how the location was shared, not by whether it is still running: liveMinutes or
    // liveUntil alone makes it a live one, without asking isLive().
    QString title = location.liveMinutes != 0 || location.liveUntil ? QStringLiteral("Live location") : QStringLiteral("Location");
    if (const std::optional<QString> words = location.liveText(now)) title += QStringLiteral(" · ") + *words;
    return title;
}

QCoro::Task<> openChatLocation(QWidget* context, ChatLine line) { co_await openChatLocation(context, std::move(line), VeltoChat::instance()); }

// Returns without a dialog when the line has no location, when a withheld one stays withheld, or
// when the context is gone. The line is taken by value because it is used after several waits.
QCoro::Task<> openChatLocation(QWidget* context, ChatLine line, VeltoChat& chat) {
    if (!line.location) co_return;
    QPointer<QWidget> shown(context);
    const std::optional<QString> key = chat.keyOfServerId(line.serverId);
    ChatLocation location = *line.location;
    if (location.withheld) {
        // Fetching and sharing back both need the chat's key, so a withheld location of an unknown
        // chat cannot be opened.
        if (!key) co_return;
        const std::optional<ChatLocation> fresh = co_await chat.voiceAndLocations().freshLocation(*key, line);
        // When nothing fresh comes back the location stays as it was, still withheld, and the next
        // test deals with it.
        location = fresh.value_or(location);
        if (location.withheld) {
            if (!shown) co_return;
            if (!VeltoChatHooks::hooks.shareLocationBack) {
                NotificationBar::show(shown, QStringLiteral("Share yours to see theirs."));
                co_return;
            }
            try {
                co_await VeltoChatHooks::hooks.shareLocationBack(shown, *key, line);
            } catch (const std::exception&) {
                // A failed share back ends the call without a dialog and without a banner from
                // here.
                co_return;
            }
            // The line as the chat holds it now, else the fresh one.
            if (const Conversation* conversation = chat.conversation(*key)) {
                for (const ChatLine& current : conversation->lines())
                    if (current.id == line.id && current.location) location = *current.location;
            }
            if (location.withheld || !shown) co_return;
        }
    }
    const bool live = location.isLive(Clock::nowUtc());
    if (live && key) {
        // A live position moves, so it is asked for once more just before showing; if that gives
        // nothing, the last known one is used.
        const std::optional<ChatLocation> fresh = co_await chat.voiceAndLocations().freshLocation(*key, line);
        location = fresh.value_or(location);
    }
    if (!shown) co_return;

    QPointer<QWidget> dialogContext = shown;
    std::function<void()> openMap;
    // openMap has to exist before the dialog does, so it shares this holder, which stays empty
    // until the content is built and can say how to close it.
    auto closeDialog = std::make_shared<std::function<void()>>();
    if (VeltoChatHooks::hooks.openZavevidMap) {
        const QPointF at(location.latitude, location.longitude);
        // The dialog is closed before the map opens. The context and the hook are tested at the
        // press, since either may have gone while the dialog was open.
        openMap = [closeDialog, dialogContext, at, live] {
            if (*closeDialog) (*closeDialog)();
            if (dialogContext && VeltoChatHooks::hooks.openZavevidMap) VeltoChatHooks::hooks.openZavevidMap(dialogContext, at, !live);
        };
    }
    VeltoDialogParts parts;
    parts.icon = DialogIcon{live ? QStringLiteral("share_location") : QStringLiteral("location_on")};
    parts.title = chatLocationTitle(location, Clock::nowUtc());
    // Everything is captured by value, so the builder does not depend on this coroutine's locals
    // when the dialog calls it.
    parts.content = [location, live, openMap, closeDialog](QWidget* parent) -> QWidget* {
        QWidget* content = dialogContent(location, live, parent, openMap);
        QPointer<QWidget> inside(content);
        *closeDialog = [inside] {
            // Goes through a guarded pointer to the content: once that is destroyed, closing does
            // nothing, and no other page is popped in its place.
            if (Navigator* navigator = inside ? Navigator::of(inside) : nullptr) navigator->pop();
        };
        return content;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Close"), DialogButtonKind::text, true)};
    auto asking = veltoDialog<bool>(shown, std::move(parts));
    co_await asking;
}

}  // namespace velto
