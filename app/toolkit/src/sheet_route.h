#pragma once
// A bottom sheet: content on a surface rising from the bottom edge, at most a given share of the
// window's height. Dragging it down far enough closes it with none, like a barrier tap, unless
// it is not draggable; a drag handle may be drawn at its top.
#include "toolkit/src/modal_route.h"
#include <QMargins>
#include <memory>

namespace velto {

struct SheetLook {
    double maxHeightShare = 9.0 / 16.0;
    bool draggable = true;
    bool dragHandle = false;
    QMargins padding{0, 16, 0, 16};  // around the content, inside the surface
};

class SheetRoute : public ModalRoute {
    Q_OBJECT
public:
    explicit SheetRoute(ContentBuilder content, double maxHeightShare = 9.0 / 16.0, bool dismissible = true,
                        RouteSettings settings = {});
    SheetRoute(ContentBuilder content, SheetLook look, bool dismissible, RouteSettings settings = {});
    static std::unique_ptr<SheetRoute> make(ContentBuilder content, double maxHeightShare = 9.0 / 16.0);

    // A drag that ends further down than this share of the sheet's height closes it.
    static constexpr double closingDragShare = 0.3;
    // Sheets are no wider than this on wide windows.
    static constexpr int maxWidth = 640;

    const SheetLook& look() const { return look_; }

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;

private:
    friend class SheetSurface;
    void dragEnded(int offset, int height);
    SheetLook look_;
};

}  // namespace velto
