#include "broadcast/src/ui/composer_sheet.h"

#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/feed_options.h"
#include "broadcast/src/services/post_messages.h"
#include "broadcast/src/ui/feed_options_card.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "ui/src/dialogs/velto_sheet.h"

namespace velto {

QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input) {
    return showBroadcastComposer(context, std::move(input), Broadcasts::instance());
}

ComposerServices composerServices(Broadcasts& posts) {
    return {
        posts,
        [](QStringList files, QList<qint64> people, QString text, QString title) {
            return sendPostAsMessages(std::move(files), std::move(people), std::move(text), std::move(title));
        },
        [](QWidget* context, std::shared_ptr<FeedOptions> feed, QList<qint64> initial) {
            const bool ticked = feed != nullptr;
            return pickFeedOrPeople(context, ticked, {.initial = std::move(initial), .options = std::move(feed)});
        }};
}

QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input, Broadcasts& service) {
    return showBroadcastComposer(context, std::move(input), composerServices(service));
}

QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input, ComposerServices services) {
    // Named first: a temporary inside a co_await expression may be destroyed twice.
    SheetBuilder builder = [input = std::move(input), services](QWidget* parent) -> QWidget* {
        return new BroadcastComposer(input, services, parent);
    };
    // The kit puts the sheet in its scroll view, held below the top of the window so that a tap
    // above it can still try to leave.
    VeltoSheetOptions options;
    options.scrollable = false;
    options.draggable = false;
    auto opening = veltoSheet(context, std::move(builder), options);
    co_await opening;
}

void attachPaletteSharing() {
    VeltoDeviceContacts::hooks.onSharePalette = [](const QWidget* context, ContactPalette palette) {
        return showBroadcastComposer(context, {.palette = std::move(palette)});
    };
}

}  // namespace velto
