#pragma once
// Popup menus with the kit's shape, opened under a rectangle of the screen (usually the tapped
// control's), and their rows: a round badge (an icon or an action kind), the label and an
// optional "On" pill. Choosing an enabled row closes the menu with the row's value.
//
//     auto picked = co_await veltoMenu<int>(this, button->rect().translated(button->mapToGlobal(QPoint())),
//                                           {veltoActionMenuItem(VeltoAction::share, 1)});
#include "toolkit/src/menu_route.h"
#include "ui/src/controls/pressable.h"
#include "ui/src/controls/velto_action.h"
#include <QMargins>
#include <QRect>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

// One entry of a popup menu. An entry that is not choosable is a panel of its own (the quick
// actions' grid), whose parts close the menu themselves.
struct VeltoPopupEntry {
    std::function<QWidget*(QWidget* parent)> build{};
    QVariant value{};
    bool enabled = true;
    bool choosable = true;
};

struct VeltoMenuOptions {
    std::optional<int> minWidth{};
    std::optional<int> maxWidth{};
    std::optional<double> elevation{};  // the theme's menu elevation when absent
    bool fromRight = false;
    std::optional<QMargins> menuPadding{};
    double radius = 20;
};

// The anchor of a popup for a rectangle in the navigator's coordinates (see veltoMenu).
PopupPosition veltoMenuAnchor(const QRect& rect, QSize overlay, bool fromRight);

// Opens the menu on the root navigator under the rectangle (global coordinates); none when the
// menu was dismissed, or at once when the navigator has not been laid out yet.
QCoro::Task<std::optional<QVariant>> veltoMenu(const QWidget* context, QRect globalRect,
                                               std::vector<VeltoPopupEntry> entries, VeltoMenuOptions options = {});
template <typename T>
QCoro::Task<std::optional<T>> veltoMenu(const QWidget* context, QRect globalRect, std::vector<VeltoPopupEntry> entries,
                                        VeltoMenuOptions options = {}) {
    std::optional<QVariant> picked = co_await veltoMenu(context, globalRect, std::move(entries), options);
    if (!picked || !picked->canConvert<T>()) co_return std::nullopt;
    co_return picked->value<T>();
}

// A row with a 40-unit icon badge (in the error colour when destructive).
VeltoPopupEntry veltoIconMenuItem(QString icon, QColor colour, QString label, QVariant value, bool destructive = false,
                                  bool enabled = true);
// A row with a 40-unit badge of the action kind, under its own label unless one is given, and
// an "On" pill while `on` is true.
VeltoPopupEntry veltoActionMenuItem(VeltoAction action, QVariant value, bool enabled = true,
                                    std::optional<QString> label = std::nullopt, std::optional<bool> on = std::nullopt);

// The row both of those build: 56 units high, faded while disabled; a tap or Enter on an
// enabled row closes its menu with the value.
class VeltoMenuRow : public Pressable {
    Q_OBJECT
public:
    VeltoMenuRow(QWidget* leading, QString label, QVariant value, bool enabled, std::optional<bool> on,
                 bool destructive, QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool isChoosable() const { return enabled_; }
    bool showsOnPill() const { return onPill_; }
    double shownOpacity() const { return enabled_ ? 1.0 : 0.45; }
    void choose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QVariant value_;
    bool enabled_;
    bool onPill_ = false;
};

}  // namespace velto
