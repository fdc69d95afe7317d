#pragma once
// The common part of dialogs, sheets and menus: a route drawn over the page below it, inside the
// main window, on a barrier that closes it when tapped (unless it is not dismissible). A barrier
// tap closes with the dismiss value: none, unless the route was given one (a yes-or-no question
// answers false). Escape acts as Back: it closes the route with the dismiss value unless the
// route refuses back. The content gets the keyboard focus when the route is shown: its focus
// proxy when it has one, else its first field or button.
#include "toolkit/src/route.h"
#include <QColor>
#include <chrono>
#include <functional>

namespace velto {

class ModalRoute : public Route {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget*()>;
    ModalRoute(ContentBuilder content, bool dismissible, QColor barrierColour, RouteSettings settings = {});

    // How long a fading route takes to appear and to go.
    static constexpr std::chrono::milliseconds kFade{150};

    bool isModal() const override { return true; }
    bool isDismissible() const { return dismissible_; }
    QWidget* content() const { return content_; }
    // The barrier's widget: tests tap it to dismiss.
    QWidget* barrier() const { return widget(); }

    // What a barrier tap and Escape close the route with.
    void setDismissValue(QVariant value) { dismissValue_ = std::move(value); }
    Route::Result dismissValue() const;
    // The name a screen reader gives the barrier ("Dismiss"); none by default.
    void setBarrierLabel(QString label) { barrierLabel_ = std::move(label); }
    QString barrierLabel() const { return barrierLabel_; }

    // A barrier tap: closes with the dismiss value when dismissible.
    void dismiss();
    // Escape: closes with the dismiss value unless the route refuses back.
    void escape();

protected:
    QWidget* build(QWidget* host) override;
    void layout(const QRect& area) override;
    void shown() override;
    void leaving() override;
    // Menus and sheets fade in when pushed and out when they close.
    void setFades(bool fades) { fades_ = fades; }
    // Where the content goes inside the navigator's area.
    virtual QRect placeContent(const QRect& area, QWidget* content) const = 0;
    // Wraps the content in the route's own frame (a sheet's rounded surface); plain by default.
    virtual QWidget* frame(QWidget* content, QWidget* barrier);
    QWidget* framed() const { return framed_; }
    // Places the content again when it asks for another size (an error line appeared).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Barrier;
    ContentBuilder builder_;
    bool dismissible_;
    QColor barrierColour_;
    QVariant dismissValue_;
    QString barrierLabel_;
    QWidget* content_ = nullptr;
    QWidget* framed_ = nullptr;
    bool fades_ = false;
};

}  // namespace velto
