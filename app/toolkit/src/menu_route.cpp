#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

MenuRoute::MenuRoute(ContentBuilder content, QRect anchor, RouteSettings settings)
    : ModalRoute(std::move(content), true, Qt::transparent, std::move(settings)), anchor_(anchor) {}

std::unique_ptr<MenuRoute> MenuRoute::at(QPoint point, std::vector<MenuEntry> entries) {
    return std::make_unique<MenuRoute>([entries] { return entryList(entries); }, QRect(point, QSize(0, 0)));
}

std::unique_ptr<MenuRoute> MenuRoute::beside(QRect rect, std::vector<MenuEntry> entries) {
    return std::make_unique<MenuRoute>([entries] { return entryList(entries); }, rect);
}

QWidget* MenuRoute::entryList(const std::vector<MenuEntry>& entries) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    for (const MenuEntry& entry : entries) {
        auto* button = new QPushButton(entry.label, list);
        button->setFlat(true);
        button->setEnabled(entry.enabled);
        button->setMinimumHeight(48);
        button->setStyleSheet("text-align: left; padding: 0 16px; border: none;");
        QVariant value = entry.value;
        QObject::connect(button, &QPushButton::clicked, button, [button, value] { Navigator::close(button, value); });
        layout->addWidget(button);
    }
    return list;
}

QWidget* MenuRoute::frame(QWidget* content, QWidget* barrier) {
    const Theme& theme = Theme::of(barrier);
    auto* surface = new RoundedSurface(theme.components.menuColour, theme.components.menuRadius);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return surface;
}

QRect MenuRoute::placeContent(const QRect& area, QWidget* framed) const {
    QSize size = framed->sizeHint().expandedTo(QSize(112, 0)).boundedTo(area.size());
    QRect rect(anchor_.bottomLeft(), size);
    if (anchor_.isEmpty()) rect.moveTopLeft(anchor_.topLeft());
    if (rect.bottom() > area.bottom() && !anchor_.isEmpty()) rect.moveBottom(anchor_.top() - 1);
    // Keep the whole menu inside the window.
    if (rect.right() > area.right()) rect.moveRight(area.right());
    if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
    if (rect.left() < area.left()) rect.moveLeft(area.left());
    if (rect.top() < area.top()) rect.moveTop(area.top());
    return rect;
}

}  // namespace velto
