/*
 * Holds the pinned list in memory and writes it to a preference on each change. load has to run
 * before toggle, which would otherwise store a list built from an empty one.
 */
#include "chat_simple/src/synced/chat_pins.h"

#include "platform/src/preferences.h"

namespace velto {

namespace {
const QString pinnedKey = QStringLiteral("velto_chat.pinned_chats");
}

ChatPins::ChatPins(Preferences& prefs, QObject* parent) : QObject(parent), prefs_(prefs) {}

QCoro::Task<> ChatPins::load() {
    if (loaded_) co_return;
    loaded_ = true;
    if (const auto stored = prefs_.getTextList(pinnedKey)) {
        pinned_ = *stored;
        emit changed();
    }
}

void ChatPins::toggle(const QString& chatKey) {
    QStringList list = pinned_;
    // removeAll returns how many it removed, so zero means not pinned: with a, b, toggling b
    // leaves a, and toggling c gives c, a, b.
    if (!list.removeAll(chatKey)) list.prepend(chatKey);
    set(list);
    emit toggled(chatKey);
}

void ChatPins::replace(const QStringList& list) {
    if (list != pinned_) set(list);
}

void ChatPins::set(const QStringList& list) {
    pinned_ = list;
    emit changed();
    prefs_.setTextList(pinnedKey, list);  // a failed write keeps the list in memory only
}

}  // namespace velto
