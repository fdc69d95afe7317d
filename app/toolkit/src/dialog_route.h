#pragma once
// A dialog in the middle of the window on a dimmed barrier; a dismissible one closes with none
// when the barrier is tapped. By default its content sits on a rounded surface of the theme; a
// content that draws its own frame asks for a bare look with its own width and edge distance.
//
//     auto ok = co_await Navigator::root()->push<bool>(DialogRoute::make([] { return new AskBox; }));
#include "toolkit/src/modal_route.h"
#include <memory>

namespace velto {

struct DialogLook {
    bool framed = true;   // false: the content is drawn as it comes
    int edgeMargin = 40;  // the least distance from every edge of the window
    int minWidth = 280;   // where the window allows it
    int maxWidth = 560;
};

class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    explicit DialogRoute(ContentBuilder content, bool dismissible = true, RouteSettings settings = {},
                         DialogLook look = {});
    static std::unique_ptr<DialogRoute> make(ContentBuilder content, bool dismissible = true);

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;

private:
    DialogLook look_;
};

}  // namespace velto
