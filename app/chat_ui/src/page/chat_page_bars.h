#pragma once
// What the conversation page draws in its top bar: its colour by kind of chat and thread, the
// bar actions and tray buttons the member keeps there, the bolt with its two rows and its
// editor, and the rows of the chat menu behind "More".
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QColor>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class ChatBarChoice;
class Theme;

namespace chat_page_bars {

// What the bar colour is decided from.
struct BarFacts {
    bool self = false;   // Yourself, On This Device or a circle's box
    bool group = false;
    QColor selfBar;      // the Yourself bar
    QColor lookBar;      // the chat look's bar
    std::optional<QColor> friendColour{};
    std::optional<ChatThread> thread{};
};
QColor barColour(const Theme& theme, const BarFacts& facts);

// The bar actions that passed their shows-test (the bolt's), and of them those the member
// keeps on the bar.
struct BarActions {
    std::vector<ChatMenuItem> offered;
    std::vector<ChatMenuItem> onBar;
};
BarActions barActions(const std::vector<ChatMenuItem>& actions, const ChatHandle& handle, const ChatBarChoice& choice);

// Of the tray items that are no bar action, those the member put on the bar.
std::vector<ChatTrayItem> barTrayItems(const std::vector<ChatTrayItem>& trayItems, const ChatBarChoice& choice);

// The tray items that are not also bar actions: an action both are is shown once, as the bar action.
std::vector<ChatTrayItem> chatBarTrayItems(const std::vector<ChatTrayItem>& entries, const std::vector<ChatMenuItem>& actions);

// The bolt's two rows from the current choice: the bar actions of the row, then its tray items.
struct BoltRows {
    std::vector<ChatMenuItem> actions[2];
    std::vector<ChatTrayItem> tray[2];
};
BoltRows boltRows(const std::vector<ChatMenuItem>& actions, const std::vector<ChatTrayItem>& trayItems, const ChatBarChoice& choice);

// What the chat menu is decided from.
struct ChatMenuFacts {
    bool yourself = false;
    bool device = false;  // On This Device or a circle's box
    bool group = false;
    bool pinned = false;  // some line of the chat is pinned
    bool muted = false;
    bool exists = false;  // the engine has the conversation
    bool person = false;  // a chat with one person
    bool advanced = false;
};
// The rows of the chat menu, each with its value; an extension's row carries "x" and its place
// in the whole extension list, so rows hidden by their test do not shift the others.
std::vector<VeltoMenuItem> chatMenuItems(const Theme& theme, const ChatMenuFacts& facts,
                                         const std::vector<ChatMenuItem>& extensions, const ChatHandle& handle);
// The extension a menu value names, or -1.
int extensionChosen(const QString& value, std::size_t extensions);

// The buttons of the bar, in order: the bar actions, the tray buttons, the bolt and the "More"
// button, whose tap is `openMenu`.
std::vector<QWidget*> barButtons(QWidget* context, const ChatHandle& handle, const BarActions& actions,
                                 const std::vector<ChatTrayItem>& trayButtons, const std::vector<ChatTrayItem>& trayItems,
                                 std::function<void()> openMenu);
// Opens the bolt's editor: which actions stand on the top bar and in which bolt row.
QCoro::Task<> editChatBar(QWidget* context, ChatHandle handle, std::vector<ChatTrayItem> trayEntries);

}  // namespace chat_page_bars

}  // namespace velto
