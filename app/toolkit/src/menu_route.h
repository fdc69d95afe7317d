#pragma once
// Popup and floating menus: a list of entries on a surface anchored at a point (popup) or next to
// a rectangle (floating), kept inside the window. Tapping an entry closes the menu with the
// entry's value; tapping outside closes it with none.
//
//     auto choice = co_await nav->push<QString>(MenuRoute::at(globalPos, {{"Copy", "copy"}, {"Delete", "delete"}}));
#include "toolkit/src/modal_route.h"
#include <QRect>
#include <memory>
#include <vector>

class QPushButton;

namespace velto {

struct MenuEntry {
    QString label;
    QVariant value;
    bool enabled = true;
};

class MenuRoute : public ModalRoute {
    Q_OBJECT
public:
    // The anchor is in the navigator's coordinates.
    MenuRoute(ContentBuilder content, QRect anchor, RouteSettings settings = {});

    // A popup menu whose top-left corner is at the point (moved inward near the edges).
    static std::unique_ptr<MenuRoute> at(QPoint point, std::vector<MenuEntry> entries);
    // A floating menu below the rectangle, or above it when there is no room below.
    static std::unique_ptr<MenuRoute> beside(QRect rect, std::vector<MenuEntry> entries);
    // The column of entry buttons that both kinds show.
    static QWidget* entryList(const std::vector<MenuEntry>& entries);

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;

private:
    QRect anchor_;
};

}  // namespace velto
