#pragma once
// The quick-actions popup: a grid of round labelled action buttons under a tapped control, with
// an optional member header on top and an edit button, in one or two rows of actions. The chosen
// action runs after the popup has closed, and only while the control's page is still shown.
//
//     co_await showVeltoQuickActions(avatar, {VeltoQuickAction::of(VeltoAction::chat, openChat),
//                                             VeltoQuickAction::of(VeltoAction::call, call)});
#include "ui/src/controls/pressable.h"
#include "ui/src/controls/velto_action.h"
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct VeltoQuickAction {
    using Run = std::function<QCoro::Task<>()>;
    QString label;
    std::function<QWidget*(double size, QWidget* parent)> iconBuilder;
    Run onTap;
    std::optional<QString> tooltip{};  // also its accessible name; the label when absent

    static VeltoQuickAction of(VeltoAction action, Run onTap, std::optional<QString> label = std::nullopt,
                               std::optional<QString> tooltip = std::nullopt);
    static VeltoQuickAction icon(QString icon, QColor colour, QString label, Run onTap,
                                 std::optional<QString> tooltip = std::nullopt);
};

// The icon over its label, exactly `width` wide. A tap runs the button's own action when given,
// else starts the quick action's without waiting for it.
class VeltoQuickActionButton : public Pressable {
    Q_OBJECT
public:
    static constexpr double iconSize = 52;
    VeltoQuickActionButton(VeltoQuickAction action, std::function<void()> onTap, int width, QWidget* parent = nullptr);
    const VeltoQuickAction& action() const { return action_; }

private:
    void run();
    VeltoQuickAction action_;
    std::function<void()> onTap_;
};

struct VeltoQuickHeader {
    std::function<QWidget*(QWidget* parent)> picture{};
    QString name{};
    std::optional<QColor> nameColour{};
    std::optional<QString> subtitle{};
    VeltoQuickAction::Run onTap{};
};

struct QuickActionsMore {
    std::optional<VeltoQuickHeader> header{};
    VeltoQuickAction::Run onEdit{};
    std::vector<VeltoQuickAction> secondRow{};
};

namespace quickActions {
inline constexpr int cellWidth = 78;
inline constexpr int sidePadding = 6;
// What the popup's choices close it with, besides a first-row position.
inline constexpr int headerChosen = -1;
inline constexpr int editChosen = -3;
inline constexpr int secondRowBase = 10000;
// The popup's width on a screen of that width.
int popupWidth(int screenWidth, int firstRow, int secondRow, bool hasEdit);
// The popup's content: the header, the edit button and the grids; with `columns`, each grid is
// as tall as its rows of that many cells.
QWidget* popupContent(const std::vector<VeltoQuickAction>& actions, const QuickActionsMore& more, QWidget* parent,
                      int columns = 0);
}  // namespace quickActions

// Completes once the chosen action has run, or at once when nothing was chosen.
QCoro::Task<> showVeltoQuickActions(QWidget* context, std::vector<VeltoQuickAction> actions, QuickActionsMore more = {});

}  // namespace velto
