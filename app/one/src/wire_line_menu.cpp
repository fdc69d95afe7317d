// The message menu's and the chat picker's slots: the friends the picker offers and the media
// bytes a copied line carries.
#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "one/src/service_wiring.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

// Builds the table that start-up uses to connect the message menu and the chat picker to the
// friends list, the sending tracker and the media store. Each entry pairs a hook with a lambda,
// and the shared instances are reached only when a lambda runs, not while the table is built.
SubsystemWiring lineMenuWiring() {
    using wiring::set;
    return {
        QStringLiteral("message menu and chat picker"),
        {
            set(VELTO_SLOT(ChatPicker::hooks.friends),
                [] { return VeltoZavevid::instance().zavevid(); }),
            set(VELTO_SLOT(PageMediaSends::hooks.startVideoNote),
                [](const QString& key) {
                    const SendingItem item = ChatSending::instance().start(key);
                    // Both callbacks keep their own copy of the item because they run after this
                    // lambda has returned, and both must refer to the item that start gave for the
                    // key.
                    return SendInProgress{[item](qint64 done, qint64 total) { ChatSending::progress(item, done, total); },
                                          [item] { ChatSending::instance().done(item); }};
                }),
            set(VELTO_SLOT(LineCopies::hooks.mediaBytes),
                [](ChatLine line, bool voice) {
                    return ChatMediaStore::instance().bytes(std::move(line), voice);
                }),
        }};
}

}  // namespace velto
