#pragma once
// Popup and floating menus: content on a surface placed near a point or a rectangle and kept
// inside the window. Tapping an entry closes the menu with the entry's value; tapping outside
// closes it with none.
//
//     auto choice = co_await nav->push<QString>(MenuRoute::at(globalPos, {{"Copy", "copy"}, {"Delete", "delete"}}));
//
// A popup anchored at a rectangle takes the rectangle's distances from the window's four edges
// (PopupPosition): it opens at the anchor's top, growing rightward from its left edge, or
// leftward from its right edge when the anchor lies nearer the window's right side, and stays 8
// units inside the window.
#include "toolkit/src/modal_route.h"
#include <QMargins>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

struct MenuEntry {
    QString label;
    QVariant value;
    bool enabled = true;
};

// The anchor of a popup: its distances from the left, top, right and bottom edges of the window.
struct PopupPosition {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PopupPosition&) const = default;
};

struct MenuLook {
    std::optional<QColor> colour{};  // the theme's menu colour when absent
    std::optional<double> radius{};  // the theme's menu radius when absent
    std::optional<double> elevation{};  // the depth of its shadow; the theme's menu elevation when absent
    QMargins padding{0, 8, 0, 8};   // around the content, inside the surface
    int minWidth = 112;
    int maxWidth = 280;
};

class MenuRoute : public ModalRoute {
    Q_OBJECT
public:
    // Where the menu goes in the window's area, given the size it asks for.
    using Placement = std::function<QRect(const QRect& area, QSize size)>;

    // The anchor is in the navigator's coordinates.
    MenuRoute(ContentBuilder content, QRect anchor, RouteSettings settings = {});
    MenuRoute(ContentBuilder content, Placement placement, MenuLook look, RouteSettings settings = {});

    // A popup menu whose top-left corner is at the point (moved inward near the edges).
    static std::unique_ptr<MenuRoute> at(QPoint point, std::vector<MenuEntry> entries);
    // A floating menu below the rectangle, or above it when there is no room below.
    static std::unique_ptr<MenuRoute> beside(QRect rect, std::vector<MenuEntry> entries);
    // A popup at an anchor given by its distances from the window's edges.
    static std::unique_ptr<MenuRoute> popup(ContentBuilder content, PopupPosition position, MenuLook look = {});
    // The column of entry buttons that `at` and `beside` show.
    static QWidget* entryList(const std::vector<MenuEntry>& entries);

    // Where a popup of that size goes for the position (see above).
    static QRect popupRect(const QRect& area, PopupPosition position, QSize size);

    const MenuLook& look() const { return look_; }

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;

private:
    Placement placement_;
    MenuLook look_;
};

}  // namespace velto
