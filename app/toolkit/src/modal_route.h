#pragma once
// The common part of dialogs, sheets and menus: a route drawn over the page below it, inside the
// main window, on a barrier that closes it with none when tapped (unless it is not dismissible).
#include "toolkit/src/route.h"
#include <QColor>
#include <functional>

namespace velto {

class ModalRoute : public Route {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget*()>;
    ModalRoute(ContentBuilder content, bool dismissible, QColor barrierColour, RouteSettings settings = {});

    bool isModal() const override { return true; }
    bool isDismissible() const { return dismissible_; }
    QWidget* content() const { return content_; }
    // The barrier's widget: tests tap it to dismiss.
    QWidget* barrier() const { return widget(); }

protected:
    QWidget* build(QWidget* host) override;
    void layout(const QRect& area) override;
    // Where the content goes inside the navigator's area.
    virtual QRect placeContent(const QRect& area, QWidget* content) const = 0;
    // Wraps the content in the route's own frame (a sheet's rounded surface); plain by default.
    virtual QWidget* frame(QWidget* content, QWidget* barrier);

private:
    friend class Barrier;
    ContentBuilder builder_;
    bool dismissible_;
    QColor barrierColour_;
    QWidget* content_ = nullptr;
    QWidget* framed_ = nullptr;
};

}  // namespace velto
