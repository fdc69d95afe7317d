#pragma once
// What a chat or person offers in the menu of a chats list row, how each row reads, and what
// each does: pin, mute, calls straight to voicemail, the person switches other features register,
// appear offline to them, block, and clear or delete the chat. Switches "for how long" record
// their end in ChatTimedEnds, which turns them back when the time is up. Nothing is kept here.
#include "chat_simple/src/models/conversation.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

struct ChatPersonSwitch;

class ChatActions {
public:
    static bool person(const Conversation& chat);
    // `checking`: the appear-offline state is being fetched; `offline`: that state, none when unknown.
    static std::vector<VeltoMenuItem> items(const Conversation& chat, bool checking, std::optional<bool> offline,
                                            bool chatOnes = true);
    // Does the chosen row and shows its own banners; service failures end as a banner.
    static QCoro::Task<> run(QWidget* context, Conversation chat, QString value, std::optional<bool> offline);
    // True when the chat is gone (deleted).
    static QCoro::Task<bool> clearOrDelete(QWidget* context, Conversation chat);
    static QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how);
    static QCoro::Task<> toggleCalls(QWidget* context, Conversation chat);
    // The end handlers of the registered person switches, under each switch's name; at start-up.
    static void attachSwitchEnds();
    // Asks them to delete their copy too; true when the chat is gone.
    static QCoro::Task<bool> deleteAndAsk(QWidget* context, Conversation chat);
    // Opens the menu of a chat row and runs what was chosen. For a person the appear-offline
    // row waits for their settings (at most 8 s) while the menu is already open.
    static QCoro::Task<> openRowMenu(QWidget* context, Conversation chat);
    // The Yourself row's menu: whether Yourself stays at the top of the list.
    static QCoro::Task<> openYourselfMenu(QWidget* context);

private:
    static void handleSwitchEnd(const ChatPersonSwitch& personSwitch);
    // `index`: the text after "switch:"; anything but a registered switch's index does nothing.
    static QCoro::Task<> toggleSwitch(QWidget* context, qint64 peer, QString name, QString index);
};

// Asks for how long and mutes, or unmutes (none: flips the current mute); the banner text.
QCoro::Task<std::optional<QString>> askMuteChat(QWidget* context, QString key, std::optional<bool> mute);

}  // namespace velto
