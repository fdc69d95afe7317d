#pragma once
// The send-more tray: the bottom sheet of further ways to add and send for one chat. It
// gathers the composer tools and ways to send that extensions registered, the caller's own
// options, Guarantee read, the reaction request and the text tools, sorts them into "Attach",
// "Velto Fun" and "Ways to send", and shows each section as one row of round tiles. Choosing a
// tile closes the sheet and then runs it in the caller's context.
#include "chat_ui/src/extensions/chat_items.h"
#include "toolkit_core/src/listenable.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class ChatComposerState;

struct ChatTrayItem {
    QString icon;
    QString onIcon{};
    QString label;
    std::function<QCoro::Task<>()> run;
    std::function<bool()> on{};
    std::function<bool()> dim{};

    // Its section, set once when the item is sorted.
    const QString& section() const { return section_; }
    void setSection(const QString& section);

    bool isOn() const { return on && on(); }
    bool isDim() const { return dim && dim(); }
    QString shownIcon() const { return isOn() && !onIcon.isEmpty() ? onIcon : icon; }
    // The tile's colour by its label: an action kind's tint, a fixed colour, or one of a
    // palette chosen by a hash of the label, so a tile keeps its colour from one chat to the next.
    QColor colour() const;

private:
    QString section_;
};

namespace traySections {
inline const QString attach = QStringLiteral("Attach");
inline const QString fun = QStringLiteral("Velto Fun");
inline const QString waysToSend = QStringLiteral("Ways to send");
}  // namespace traySections

// What one caller puts into the tray besides what extensions registered.
struct ChatTrayInputs {
    std::vector<ChatSendOption> leadingOptions;
    ChatHandle handle;
    std::function<QCoro::Task<>()> fullScreen;  // the full-screen editor, or empty
    std::function<QCoro::Task<>()> sendOnce;    // the content once as a Guarantee read message, or empty
    std::vector<ChatSendOption> moreOptions;
    ChatComposerState* composer = nullptr;
    bool textTools = false;
    ValueNotifier<bool>* trackpad = nullptr;  // the reply editor's trackpad, or none
};

// The tray's items for one chat, each with its section: Attach first, then Velto Fun, then
// Ways to send.
std::vector<ChatTrayItem> composerTrayItems(QWidget* context, ChatTrayInputs inputs);

// Opens the sheet; completes once it closed and the chosen action, if any, completed.
QCoro::Task<> showChatTray(QWidget* context, ChatHandle handle, std::vector<ChatTrayItem> items);
// The reply editor's tray: text tools on, its trackpad, nothing of the page's own.
QCoro::Task<> showComposerTray(QWidget* context, ChatHandle handle, ChatComposerState* composer,
                               ValueNotifier<bool>* trackpad);

// How the tiles of one section share a row's width.
struct TrayTileSize {
    double width = 0;   // per tile, 0 to 110
    double circle = 0;  // 30 to 52
    bool compact = false;
};
TrayTileSize trayTileSize(double rowWidth, int count);

}  // namespace velto
