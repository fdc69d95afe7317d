#pragma once
// Choices offered as rows of a menu: VeltoMenuItem describes one row, VeltoMenuSheet is the body
// of a menu sheet (an optional header, an explanation, the rows, a footer), VeltoMenuItems shows
// the same rows inline on a page, and showVeltoMenuSheet opens them as a bottom sheet, or as a
// small floating menu at a point of the screen. Every menu answers the chosen row's value, or
// none when it was dismissed.
#include "toolkit/src/menu_route.h"
#include "ui/src/controls/pressable.h"
#include <QColor>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QBoxLayout;
class QLabel;

namespace velto {

struct VeltoMenuItem {
    QString icon{};
    std::optional<QColor> colour{};                      // the badge's tint; the primary colour when absent
    std::function<QWidget*(QWidget* parent)> leading{};  // shown instead of the badge
    QString title{};
    QString subtitle{};
    QVariant value{};
    std::function<void()> onTap{};
    bool destructive = false;
    bool enabled = true;
    bool busy = false;
    std::function<QWidget*(QWidget* parent)> trailing{};  // not shown while busy
    bool popsWithValue = true;
    bool dimmed = false;
};

// One row. Choosing it: nothing while disabled; with a pick action (inline rows) the action gets
// the value; else, when it pops with its value, the sheet or menu it is in closes with it; then
// the row's own action runs.
class VeltoMenuTile : public Pressable {
    Q_OBJECT
public:
    using Pick = std::function<void(const QVariant&)>;
    VeltoMenuTile(VeltoMenuItem item, Pick pick = {}, QWidget* parent = nullptr);
    const VeltoMenuItem& item() const { return item_; }
    bool isFaded() const { return !item_.enabled || item_.dimmed; }
    bool showsSpinner() const { return item_.busy; }
    QWidget* trailingWidget() const { return trailing_; }
    void choose();
    // Shows another item in the same row, which keeps its focus: texts, tint, state and fade
    // follow the item. The busy dot or trailing widget is made again when `trailingState` (what
    // the trailing widget shows, such as a switch's state) differs from the last one given, and
    // always on the first call; a leading builder is not made again.
    void setItem(VeltoMenuItem item, const QVariant& trailingState);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeEnd();
    void applyState();

    VeltoMenuItem item_;
    Pick pick_;
    QWidget* trailing_ = nullptr;
    QWidget* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QBoxLayout* texts_ = nullptr;
    QBoxLayout* end_ = nullptr;
    std::optional<QVariant> trailingState_;
};

struct VeltoMenuSheetParts {
    std::vector<VeltoMenuItem> items{};
    std::function<QWidget*(QWidget* parent)> leading{};
    std::optional<QString> title{};
    std::optional<QString> subtitle{};
    std::optional<QColor> titleColour{};
    std::optional<QString> explain{};
    std::optional<QString> footer{};
    // With a reason, the disabled rows are listed last, faded under a card that gives it.
    std::optional<QString> reason{};
};

class VeltoMenuSheet : public QWidget {
    Q_OBJECT
public:
    explicit VeltoMenuSheet(VeltoMenuSheetParts parts, QWidget* parent = nullptr);
    QWidget* header() const { return header_; }
    QWidget* reasonCard() const { return reasonCard_; }
    // The rows' titles in the order shown.
    QStringList rowTitles() const;

private:
    QWidget* buildHeader(const VeltoMenuSheetParts& parts);
    void buildReasonCard(const QString& reason, QWidget* block);

    QWidget* header_ = nullptr;
    QWidget* reasonCard_ = nullptr;
    std::vector<VeltoMenuTile*> tiles_;
};

class VeltoMenuItems : public QWidget {
    Q_OBJECT
public:
    VeltoMenuItems(std::vector<VeltoMenuItem> items, VeltoMenuTile::Pick pick = {}, QWidget* parent = nullptr);
};

struct ShowMenuSheet {
    std::vector<VeltoMenuItem> items{};
    std::optional<QString> title{};
    std::optional<QString> subtitle{};
    std::optional<QColor> titleColour{};
    std::function<QWidget*(QWidget* parent)> leading{};
    std::optional<QString> explain{};
    std::optional<QString> footer{};
    std::function<QWidget*(QWidget* parent)> builder{};  // the body instead of a VeltoMenuSheet
    std::optional<QPoint> at{};                          // global: a floating menu there
};

QCoro::Task<std::optional<QVariant>> showVeltoMenuSheet(const QWidget* context, ShowMenuSheet menu);
template <typename T>
QCoro::Task<std::optional<T>> showVeltoMenuSheet(const QWidget* context, ShowMenuSheet menu) {
    std::optional<QVariant> value = co_await showVeltoMenuSheet(context, std::move(menu));
    if (!value || !value->canConvert<T>()) co_return std::nullopt;
    co_return value->value<T>();
}

// Where the floating menu of that size goes for a point of the overlay: its top at the point
// (its bottom when it would pass the bottom edge), its right edge at the point, then 8 units
// inside the overlay.
QRect floatingMenuRect(QPoint point, QSize size, QSize overlay);

// The floating menu's route; the body is made under `themeSource`.
std::unique_ptr<MenuRoute> floatingMenuRoute(QPoint point, std::function<QWidget*(QWidget* parent)> body,
                                             QWidget* themeSource);

}  // namespace velto
