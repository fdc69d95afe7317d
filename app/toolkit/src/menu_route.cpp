/*
 * Builds popup menus as modal routes from two parts: a builder for the content and a placement
 * function that turns the window's area and the menu's size into a rectangle. Menus at a point or
 * beside a rectangle use besideAnchor, popups use popupRect. The frame dresses the content in the
 * theme's colours and settles the elevation in the look, which placeContent reads to choose the
 * edge distance before it measures the menu and calls the placement. Clicking an entry closes the
 * menu with that entry's value.
 */
#include "toolkit/src/menu_route.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The popup's distance from the window's edges.
constexpr int screenPadding = 8;

QRect besideAnchor(const QRect& anchor, const QRect& area, QSize size) {
    QRect rect(anchor.bottomLeft(), size);
    // An empty anchor is a point. Its bottomLeft lies one pixel above it, as QRect counts bottom
    // as top + height - 1, so the corner is set from topLeft.
    if (anchor.isEmpty()) rect.moveTopLeft(anchor.topLeft());
    // Without room below, the menu flips above the anchor: in an area ending at 599, a menu 200
    // high under an anchor from 560 to 589 would end at 788, so it takes 360 to 559. A point has
    // no flip and is only pushed up by the limits below.
    if (rect.bottom() > area.bottom() && !anchor.isEmpty()) rect.moveBottom(anchor.top() - 1);
    // Keep the whole menu inside the window.
    if (rect.right() > area.right()) rect.moveRight(area.right());
    if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
    // Left and top come last, so a menu larger than the area keeps its top left corner in view and
    // runs over at the right and bottom.
    if (rect.left() < area.left()) rect.moveLeft(area.left());
    if (rect.top() < area.top()) rect.moveTop(area.top());
    return rect;
}

}  // namespace

// An elevation of 0 makes this a plain list: no shadow, and placeContent lets it reach the
// window's edges.
MenuRoute::MenuRoute(ContentBuilder content, QRect anchor, RouteSettings settings)
    : MenuRoute(std::move(content),
                [anchor](const QRect& area, QSize size) { return besideAnchor(anchor, area, size); },
                MenuLook{.elevation = 0, .padding = {}, .maxWidth = QWIDGETSIZE_MAX}, std::move(settings)) {}

MenuRoute::MenuRoute(ContentBuilder content, Placement placement, MenuLook look, RouteSettings settings)
    : ModalRoute(std::move(content), true, Qt::transparent, std::move(settings)), placement_(std::move(placement)),
      look_(look) {
    setFades(true);
}

std::unique_ptr<MenuRoute> MenuRoute::at(QPoint point, std::vector<MenuEntry> entries) {
    // The builder holds its own copy of the entries, as it can run after this call has returned.
    // The zero size marks the anchor as a point.
    return std::make_unique<MenuRoute>([entries] { return entryList(entries); }, QRect(point, QSize(0, 0)));
}

std::unique_ptr<MenuRoute> MenuRoute::beside(QRect rect, std::vector<MenuEntry> entries) {
    return std::make_unique<MenuRoute>([entries] { return entryList(entries); }, rect);
}

std::unique_ptr<MenuRoute> MenuRoute::popup(ContentBuilder content, PopupPosition position, MenuLook look) {
    return std::make_unique<MenuRoute>(
        std::move(content), [position](const QRect& area, QSize size) { return popupRect(area, position, size); },
        look);
}

QRect MenuRoute::popupRect(const QRect& area, PopupPosition position, QSize size) {
    const int width = area.width();
    const int height = area.height();
    // Distances are measured from the area's own edges. The larger side tells which way the menu
    // grows: in a width of 400 with left 300 and right 60, a menu 200 wide ends at the right
    // distance, so x = 400 - 60 - 200 = 140. With equal sides it starts at left.
    int x = position.left > position.right ? width - position.right - size.width() : position.left;
    int y = position.top;
    // placeContent holds a raised menu to the width less 16, so moving it in from the right cannot
    // break the left padding: 384 in 400 gives 400 - 384 - 8 = 8.
    if (x < screenPadding) x = screenPadding;
    else if (x + size.width() > width - screenPadding) x = width - size.width() - screenPadding;
    if (y < screenPadding) y = screenPadding;
    else if (y + size.height() > height - screenPadding) y = height - size.height() - screenPadding;
    return QRect(area.left() + x, area.top() + y, size.width(), size.height());
}

QWidget* MenuRoute::entryList(const std::vector<MenuEntry>& entries) {
    const Theme& theme = Theme::app();
    const Spacing& gap = theme.metrics.spacing;
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, gap.s, 0, gap.s);
    layout->setSpacing(0);
    for (const MenuEntry& entry : entries) {
        auto* button = new QPushButton(entry.label, list);
        button->setFlat(true);
        button->setEnabled(entry.enabled);
        button->setMinimumHeight(theme.metrics.height.denseRow);
        button->setStyleSheet(QStringLiteral("QPushButton{text-align: left; padding: 0 %1px; border: none;}").arg(gap.l));
        QVariant value = entry.value;
        // The value is copied into the handler, so it does not depend on the entries vector, which
        // may be gone by the time of the click.
        QObject::connect(button, &QPushButton::clicked, button, [button, value] { Navigator::close(button, value); });
        layout->addWidget(button);
    }
    return list;
}

QWidget* MenuRoute::frame(QWidget* content, QWidget* barrier) {
    const Theme& theme = Theme::of(barrier);
    auto* surface = new RoundedSurface(look_.colour.value_or(theme.components.menuColour),
                                       look_.radius.value_or(theme.components.menuRadius));
    // The entries write in the theme's ink on its surface, whatever the application palette says.
    QColor faded = theme.scheme.onSurface;
    faded.setAlphaF(0.38);
    // HexArgb keeps the alpha; the plain colour name would drop it and show disabled entries in
    // full ink.
    const QString ink = QStringLiteral("QPushButton{color:%1;} QPushButton:disabled{color:%2;}")
                            .arg(theme.scheme.onSurface.name(QColor::HexArgb), faded.name(QColor::HexArgb));
    // The ink is appended, so each button keeps its own rules for alignment and padding. Buttons
    // nested deeper in a popup's content are coloured too, but not ones added after this.
    for (QPushButton* entry : content->findChildren<QPushButton*>()) entry->setStyleSheet(entry->styleSheet() + ink);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(look_.padding);
    layout->addWidget(content);
    const double elevation = look_.elevation.value_or(theme.components.menuElevation);
    // Stored for placeContent: where the theme's elevation is 0, the menu loses its edge distance
    // along with its shadow.
    look_.elevation = elevation;
    if (elevation > 0) {
        auto* shadow = new QGraphicsDropShadowEffect(surface);
        // The shadow grows with the elevation: 8 gives a blur of 20 and an offset of 4 downwards.
        shadow->setBlurRadius(elevation * 2.5);
        shadow->setOffset(0, elevation / 2);
        shadow->setColor(FixedRoles::menuShadow);
        surface->setGraphicsEffect(shadow);
    }
    return surface;
}

QRect MenuRoute::placeContent(const QRect& area, QWidget* framed) const {
    // A raised popup keeps its distance from the window's edges; a plain list may touch them.
    // Without a depth of its own a menu takes the theme's, which raises it.
    const int keep = look_.elevation.value_or(1) > 0 ? 2 * screenPadding : 0;
    const int maxWidth = qMin(look_.maxWidth, qMax(0, area.width() - keep));
    // The least width is cut to maxWidth first, because qBound needs a lower bound no greater than
    // the upper one.
    const int width = qBound(qMin(look_.minWidth, maxWidth), framed->sizeHint().width(), maxWidth);
    const int forWidth = framed->heightForWidth(width);
    const int wanted = forWidth > 0 ? forWidth : framed->sizeHint().height();
    const int maxHeight = qMax(0, area.height() - keep);
    // The placement gets the size already cut to the window, so it only has to choose a position.
    return placement_(area, QSize(width, qMin(wanted, maxHeight)));
}

}  // namespace velto
