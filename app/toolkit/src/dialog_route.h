#pragma once
// A dialog in the middle of the window on a dimmed barrier; a dismissible one closes with none
// when the barrier is tapped. Its content sits on a rounded surface of the theme.
//
//     auto ok = co_await Navigator::root()->push<bool>(DialogRoute::make([] { return new AskBox; }));
#include "toolkit/src/modal_route.h"
#include <memory>

namespace velto {

class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    explicit DialogRoute(ContentBuilder content, bool dismissible = true, RouteSettings settings = {});
    static std::unique_ptr<DialogRoute> make(ContentBuilder content, bool dismissible = true);

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;
};

}  // namespace velto
