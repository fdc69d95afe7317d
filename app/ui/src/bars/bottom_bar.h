#pragma once
// The home bottom bar: one button per home place, the current one in a magenta pill, with a red
// count badge (unseen lines or posts) and a green one (how many chats they come from). The app
// shell builds it under every page and hands it the places, the selected position and what to
// do when a place is chosen; the bar keeps no state of its own.
#include <QPushButton>
#include <QColor>
#include <QLinearGradient>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace velto {

class WidgetTimer;

struct VeltoBarItem {
    // Makes the icon element in the colour the bar gives it (white on the pill, else the ink).
    using IconMaker = std::function<QWidget*(const QColor& colour, QWidget* parent)>;

    IconMaker icon;
    QString label;
    int count = 0;  // red badge when 1 or more
    int from = 0;   // green badge when above 0

    // The kit's icon of that name at the bar's icon size (22 units).
    static IconMaker named(const QString& iconName, double size = 22);
};

// One place of the bar: a single tap target announced as a button with the label.
class VeltoBarButton : public QPushButton {
    Q_OBJECT
public:
    VeltoBarButton(VeltoBarItem item, bool selected, QWidget* parent = nullptr);

    const VeltoBarItem& item() const { return item_; }
    void setItem(VeltoBarItem item);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setLabelShown(bool shown);
    // The pill's width now: 40 unselected, 56 selected, in between while it moves.
    double pillWidth() const;
    // The badges' boxes, empty when the badge is not shown.
    QRectF countRect() const;
    QRectF fromRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VeltoBarBadges;
    QRectF pillRect() const;
    QRectF iconRect() const;
    int labelHeight() const;
    void makeIcon();
    void placeChildren();

    VeltoBarItem item_;
    bool selected_;
    bool labelShown_ = true;
    double pillShare_;  // 0 unselected .. 1 selected
    QWidget* icon_ = nullptr;
    QWidget* badges_;
    WidgetTimer* timer_;
};

class VeltoBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minHeight = 66;
    static constexpr int pillChangeMs = 180;
    // Above this text scale the labels go and show as tooltips.
    static constexpr double labelsUpToScale = 1.5;

    VeltoBottomBar(std::vector<VeltoBarItem> items, int selected, std::function<void(int)> onSelect,
                   QWidget* parent = nullptr);

    // Takes new items and a new selection; buttons are kept where the places stay the same, so a
    // moved selection animates its pill.
    void setItems(std::vector<VeltoBarItem> items, int selected);
    int selected() const { return selected_; }
    const std::vector<VeltoBarButton*>& buttons() const { return buttons_; }
    bool labelsShown() const;

    static QLinearGradient barGradient(const QWidget* context);
    static QColor ink(const QWidget* context);
    static QColor barLine(const QWidget* context);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(std::vector<VeltoBarItem> items);
    void updateLabels();

    std::vector<VeltoBarButton*> buttons_;
    int selected_;
    std::function<void(int)> onSelect_;
};

}  // namespace velto
