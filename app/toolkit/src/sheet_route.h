#pragma once
// A bottom sheet: content on a surface rising from the bottom edge, at most a given share of the
// window's height. Dragging it down far enough closes it with none, like a barrier tap.
#include "toolkit/src/modal_route.h"
#include <memory>

namespace velto {

class SheetRoute : public ModalRoute {
    Q_OBJECT
public:
    explicit SheetRoute(ContentBuilder content, double maxHeightShare = 9.0 / 16.0, bool dismissible = true,
                        RouteSettings settings = {});
    static std::unique_ptr<SheetRoute> make(ContentBuilder content, double maxHeightShare = 9.0 / 16.0);

    // A drag that ends further down than this share of the sheet's height closes it.
    static constexpr double closingDragShare = 0.3;
    // Sheets are no wider than this on wide windows.
    static constexpr int maxWidth = 640;

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override;
    QRect placeContent(const QRect& area, QWidget* content) const override;

private:
    friend class SheetSurface;
    void dragEnded(int offset, int height);
    double maxHeightShare_;
};

}  // namespace velto
