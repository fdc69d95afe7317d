/*
 * Turns facts about a chat into its top bar's colour, buttons and menu rows. The lists are
 * filtered in steps: barActions drops actions whose test refuses the chat, chatBarTrayItems drops
 * tray entries that share a label with an action, and ChatBarChoice then decides what stands on
 * the bar and in which bolt row. barButtons makes widgets of the results and adds the bolt. Menu
 * rows carry a string value that the page gets back when one is chosen, and extensionChosen turns
 * it into an index. No state is kept between calls, so button callbacks hold copies.
 */
#include "chat_ui/src/page/chat_page_bars.h"

#include "chat_ui/src/chat_bar/chat_bar_choice.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/velto_colours.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSet>

namespace velto::chat_page_bars {

namespace {

// Mixes top into base channel by channel: opacity 0 gives base, 1 gives top. With a base red of
// 200, a top red of 100 and opacity 0.28, the red is 200 * 0.72 + 100 * 0.28 = 172. The alpha of
// both inputs is ignored and the result is opaque.
QColor over(const QColor& base, const QColor& top, double opacity) {
    return QColor::fromRgbF(float(base.redF() * (1 - opacity) + top.redF() * opacity),
                            float(base.greenF() * (1 - opacity) + top.greenF() * opacity),
                            float(base.blueF() * (1 - opacity) + top.blueF() * opacity), 1.0f);
}

// A tray item's picture: its icon in a circle of its colour, full while it is on.
QWidget* trayCircle(const ChatTrayItem& item, double size, std::function<void()> onTap, QWidget* parent = nullptr) {
    QColor colour = item.colour();
    if (!item.isOn()) colour.setAlphaF(0.28f);
    auto* circle = new VeltoIconCircle(item.shownIcon(), colour, size, std::move(onTap), parent);
    circle->setToolTip(item.label);
    circle->setAccessibleName(item.label);
    return circle;
}

VeltoQuickAction quickActionOf(QPointer<QWidget> page, const ChatHandle& handle, const ChatMenuItem& item) {
    auto run = [page, handle, run = item.run]() -> QCoro::Task<> {
        // The bolt may be gone by the time the popup closes.
        if (page && page->isVisible() && run) co_await run(page, handle);
    };
    // A kit action brings its own picture and colour; other items show their icon in the plain
    // action colour. Both keep the item's label.
    if (item.action) return VeltoQuickAction::of(*item.action, std::move(run), item.label);
    return VeltoQuickAction::icon(item.icon, FixedRoles::actions.plain, item.label, std::move(run));
}

VeltoQuickAction quickActionOf(const ChatTrayItem& item) {
    return VeltoQuickAction::icon(item.shownIcon(), item.colour(), item.label, [run = item.run]() -> QCoro::Task<> {
        if (run) co_await run();
    });
}

// The bolt: its rows are built from the choice at every tap.
QWidget* bolt(QWidget* context, const ChatHandle& handle, const std::vector<ChatMenuItem>& actions,
              const std::vector<ChatTrayItem>& trayItems) {
    QPointer<QWidget> page(context);
    // A tool button, so that the bolt is reached and pressed from the keyboard like the rest of the bar.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    // The callback needs its own button, which does not exist yet, so it shares a pointer cell
    // that is filled right after construction. The cell's QPointer turns null when the button is
    // destroyed. The item lists are copies from when the bar was built; only the choice is read at
    // the tap.
    auto* button = new BarAction(QStringLiteral("bolt"), QStringLiteral("Actions, and Edit"), [page, anchor, handle, actions, trayItems] {
        if (!page || !*anchor) return;
        const BoltRows rows = boltRows(actions, trayItems, ChatBarChoice::instance());
        std::vector<VeltoQuickAction> first;
        QuickActionsMore more;
        for (const ChatMenuItem& item : rows.actions[0]) first.push_back(quickActionOf(page, handle, item));
        for (const ChatTrayItem& item : rows.tray[0]) first.push_back(quickActionOf(item));
        for (const ChatMenuItem& item : rows.actions[1]) more.secondRow.push_back(quickActionOf(page, handle, item));
        for (const ChatTrayItem& item : rows.tray[1]) more.secondRow.push_back(quickActionOf(item));
        more.onEdit = [page, handle, trayItems]() -> QCoro::Task<> {
            if (page) co_await editChatBar(page, handle, trayItems);
        };
        startTask(QStringLiteral("quick actions"), showVeltoQuickActions(*anchor, std::move(first), std::move(more)));
    });
    *anchor = button;
    return button;
}

}  // namespace

// The self bar returns first, so neither a friend's colour nor a thread tints it. A group keeps
// its look's bar even if friendColour is set. A thread's colour is laid over the result at 28%,
// except for the two fixed ids.
QColor barColour(const Theme& theme, const BarFacts& facts) {
    if (facts.self) return facts.selfBar;
    QColor colour = !facts.group && facts.friendColour ? veltoTint(theme, *facts.friendColour, 0.8) : facts.lookBar;
    if (facts.thread && facts.thread->id != QLatin1String("disappearing") && facts.thread->id != QLatin1String("this-device"))
        colour = over(colour, facts.thread->colour(), 0.28);
    return colour;
}

// The chat's test comes before the member's choice, so onBar is a subset of offered, both in input
// order. An action the chat refuses shows in neither, even if the member chose it.
BarActions barActions(const std::vector<ChatMenuItem>& actions, const ChatHandle& handle, const ChatBarChoice& choice) {
    BarActions result;
    for (const ChatMenuItem& item : actions) {
        if (!item.offered(handle)) continue;
        result.offered.push_back(item);
        if (choice.shows(item)) result.onBar.push_back(item);
    }
    return result;
}

std::vector<ChatTrayItem> chatBarTrayItems(const std::vector<ChatTrayItem>& entries, const std::vector<ChatMenuItem>& actions) {
    QSet<QString> labels;
    for (const ChatMenuItem& item : actions) labels.insert(item.label);
    std::vector<ChatTrayItem> result;
    for (const ChatTrayItem& item : entries)
        if (!labels.contains(item.label)) result.push_back(item);
    return result;
}

std::vector<ChatTrayItem> barTrayItems(const std::vector<ChatTrayItem>& trayItems, const ChatBarChoice& choice) {
    std::vector<ChatTrayItem> result;
    for (const ChatTrayItem& item : trayItems)
        if (choice.showsTray(item.label)) result.push_back(item);
    return result;
}

// rowOf finds the row by label, with the flag telling a bar action (true) from a tray item
// (false). Row 1 lands at index 0 and row 2 at index 1; 0 or less leaves the item out. There are
// two slots, so a row number must not go above 2.
BoltRows boltRows(const std::vector<ChatMenuItem>& actions, const std::vector<ChatTrayItem>& trayItems, const ChatBarChoice& choice) {
    BoltRows rows;
    for (const ChatMenuItem& item : actions) {
        const int row = choice.rowOf(item.label, true);
        if (row > 0) rows.actions[row - 1].push_back(item);
    }
    for (const ChatTrayItem& item : trayItems) {
        const int row = choice.rowOf(item.label, false);
        if (row > 0) rows.tray[row - 1].push_back(item);
    }
    return rows;
}

// The values are answered by branches in ChatPageView::runChatMenu, so a new row needs one there
// too. A built-in value must not begin with x, the mark of extension rows.
std::vector<VeltoMenuItem> chatMenuItems(const Theme& theme, const ChatMenuFacts& facts,
                                         const std::vector<ChatMenuItem>& extensions, const ChatHandle& handle) {
    std::vector<VeltoMenuItem> items;
    // The reference points into the vector, and the next add may move its storage, so finish
    // changing one row before adding another.
    const auto add = [&items](QString icon, QColor colour, QString title, QString value) -> VeltoMenuItem& {
        items.push_back({.icon = std::move(icon), .colour = colour, .title = std::move(title), .value = std::move(value)});
        return items.back();
    };
    add(QStringLiteral("search"), chat_page_colours::menu.search, QStringLiteral("Search in this chat"), QStringLiteral("search"));
    add(QStringLiteral("photo_library"), chat_page_colours::menu.media, QStringLiteral("Media"), QStringLiteral("media"));
    if (facts.pinned) add(QStringLiteral("push_pin"), chat_page_colours::menu.pinned, QStringLiteral("Pinned messages"), QStringLiteral("pins"));
    if (facts.yourself) add(QStringLiteral("info"), FixedRoles::actions.plain, QStringLiteral("System Messages"), QStringLiteral("system"));
    else if (!facts.group) add(QStringLiteral("forum"), chat_page_colours::menu.threads, QStringLiteral("Threads"), QStringLiteral("threads"));
    if (!facts.device) {
        VeltoMenuItem& mute = add(QStringLiteral("notifications_off"), FixedRoles::actions.mute, QStringLiteral("Mute"), QStringLiteral("mute"));
        const bool muted = facts.muted;
        // The pill is made later, when facts may be gone, so the flag is captured as a copy.
        mute.trailing = [muted](QWidget* parent) { return new VeltoOnOffPill(muted, parent); };
    }
    const bool friendChat = !facts.yourself && !facts.device && !facts.group;
    if (friendChat) add(QStringLiteral("settings"), FixedRoles::actions.plain, QStringLiteral("Chat settings"), QStringLiteral("settings"));
    if (facts.group) add(QStringLiteral("group"), chat_page_colours::menu.groupInfo, QStringLiteral("Group info"), QStringLiteral("group"));
    if (facts.advanced) {
        for (std::size_t index = 0; index < extensions.size(); ++index) {
            const ChatMenuItem& item = extensions[index];
            if (!item.offered(handle)) continue;
            const QString icon = item.action ? VeltoActions::icon(*item.action).value_or(item.icon) : item.icon;
            const QColor tint = item.action ? VeltoActions::colour(*item.action) : theme.scheme.secondary;
            add(icon, tint, item.label, QStringLiteral("x") + QString::number(index));
        }
    }
    add(QStringLiteral("help_outline"), chat_page_colours::menu.hints, QStringLiteral("Show hints"), QStringLiteral("hints"));
    if (facts.device) {
        add(QStringLiteral("delete_sweep"), chat_page_colours::menu.clearHere, QStringLiteral("Clear on this device"), QStringLiteral("clearHere")).destructive = true;
    } else if (facts.exists) {
        VeltoMenuItem& clear = add(QStringLiteral("delete_sweep"), theme.scheme.error, QStringLiteral("Clear or delete chat"),
                                   QStringLiteral("clearOrDelete"));
        clear.destructive = true;
        if (!facts.person) clear.subtitle = QStringLiteral("Clear it on all your devices");
    }
    return items;
}

// With 5 extensions, x3 gives 3, while x5, x, x2b and x-1 give -1. The sign is checked before the
// cast to size_t, which would turn a negative index into a huge one.
int extensionChosen(const QString& value, std::size_t extensions) {
    if (!value.startsWith(QLatin1Char('x'))) return -1;
    bool whole = false;
    const int index = value.mid(1).toInt(&whole);
    return whole && index >= 0 && std::size_t(index) < extensions ? index : -1;
}

std::vector<QWidget*> barButtons(QWidget* context, const ChatHandle& handle, const BarActions& actions,
                                 const std::vector<ChatTrayItem>& trayButtons, const std::vector<ChatTrayItem>& trayItems,
                                 std::function<void()> openMenu) {
    std::vector<QWidget*> buttons;
    QPointer<QWidget> page(context);
    for (const ChatMenuItem& item : actions.onBar) {
        // The callback keeps copies of the handle and run, since the item list need not outlive
        // this call. The page is checked at the tap because it may be gone by then.
        const auto run = [page, handle, run = item.run] {
            if (page && run) startTask(QStringLiteral("bar action"), run(page, handle));
        };
        if (item.action) buttons.push_back(new VeltoActionCircle(*item.action, 40, run, item.label));
        else buttons.push_back(new BarAction(item.icon, item.label, run));
    }
    for (const ChatTrayItem& item : trayButtons) {
        QWidget* circle = trayCircle(item, 40, [run = item.run] {
            if (run) startTask(QStringLiteral("tray item"), run());
        });
        if (item.dim) {
            // An entry that needs words is dim while the box is empty, and follows the typing.
            auto* faded = new QGraphicsOpacityEffect(circle);
            faded->setOpacity(0.45);
            circle->setGraphicsEffect(faded);
            // The effect itself is switched, not its opacity: enabled while dim() is true, so the
            // circle shows at 45%, and disabled otherwise, so it is drawn in full.
            const auto follow = [faded, dim = item.dim] { faded->setEnabled(dim()); };
            follow();
            // The circle is the connection's context and owns the effect, so both end with it and
            // the captured pointer is not used afterwards. Without a composer text, the state
            // worked out above stays.
            if (handle.composerText) QObject::connect(handle.composerText.get(), &TextController::changed, circle, follow);
        }
        buttons.push_back(circle);
    }
    buttons.push_back(bolt(context, handle, actions.offered, trayItems));
    buttons.push_back(new BarAction(QStringLiteral("more_vert"), QStringLiteral("More"), std::move(openMenu)));
    return buttons;
}

}  // namespace velto::chat_page_bars
