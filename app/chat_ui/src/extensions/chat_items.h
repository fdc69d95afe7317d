#pragma once
// The kinds of item that other features contribute to the conversation page: composer tools,
// chat menu and bar items, message actions and ways to send. Each is plain data; the reader
// (page, tray, menus) decides where and how it shows, and offers it only where its `shows`
// test is absent or answers true.
#include "chat_ui/src/extensions/chat_handle.h"
#include "ui/src/controls/velto_action.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// What choosing an item does, with the context it was chosen in and the chat's handle.
using ChatRun = std::function<QCoro::Task<>(QWidget* context, const ChatHandle& handle)>;
using ChatTest = std::function<bool(const ChatHandle& handle)>;

inline bool offeredFor(const ChatTest& shows, const ChatHandle& handle) { return !shows || shows(handle); }

struct ChatComposerTool {
    QString icon;
    QString hint;  // one line; also what its status chip explains
    ChatRun run;
    QString label;
    bool firstInTray = false;  // right after the tray's leading entries, never a status chip
    std::function<QString(const ChatHandle&)> onLabel{};
    ChatTest shows{};
    QString onIcon{};
    ChatTest isOn{};  // present: the tool is a mode that is on or off
    bool beforePickers = false;

    bool offered(const ChatHandle& handle) const { return offeredFor(shows, handle); }
};

struct ChatMenuItem {
    QString icon;
    QString label;
    std::optional<VeltoAction> action{};  // the tint, and which bar entry it is
    ChatTest shows{};
    ChatRun run{};

    bool offered(const ChatHandle& handle) const { return offeredFor(shows, handle); }
};

struct ChatMessageAction {
    QString icon;
    QString label;
    bool top = false;  // among the main entries instead of the further ones
    std::optional<QString> group{};
    std::optional<QString> subtitle{};
    std::function<bool(const ChatHandle&, const ChatLine&)> shows{};
    std::function<QCoro::Task<>(QWidget* context, const ChatHandle& handle, const ChatLine& line)> run{};

    bool offered(const ChatHandle& handle, const ChatLine& line) const { return !shows || shows(handle, line); }
};

struct ChatSendOption {
    QString icon;
    QString label;
    bool needsText = false;
    ChatTest shows{};
    ChatRun run{};

    bool offered(const ChatHandle& handle) const { return offeredFor(shows, handle); }
};

// Builds an element for a line (a decoration under its bubble, or a card in place of its text),
// or nothing.
using ChatLineBuilder = std::function<QWidget*(QWidget* parent, const ChatHandle& handle, const ChatLine& line)>;
// Builds a card of the conversation settings page for a chat, or nothing.
using ChatSettingsCardBuilder = std::function<QWidget*(QWidget* parent, const QString& chatKey)>;
// Opens a line's file (name, path); completes with true when it handled it.
using ChatFileOpener =
    std::function<QCoro::Task<bool>(QWidget* context, QString name, QString path, ChatLine line)>;
// The recent media rows of the tray: `choose` closes the tray and runs the action in the caller's context.
using ChatRecentMediaRows = std::function<QWidget*(QWidget* parent, const ChatHandle& handle,
                                                   std::function<void(std::function<void(QWidget* context)>)> choose)>;

}  // namespace velto
