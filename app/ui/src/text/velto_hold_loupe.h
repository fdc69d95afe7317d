#pragma once
// The press-and-hold magnifier over the whole app for touch screens: a finger resting for the
// hold time shows two round lenses, above and below it, with the content under it enlarged, and
// follows the finger. Over the focused text field a pill says what letting go offers; letting go
// there opens the field's text menu. It only watches touches and never takes them from the app.
#include <QPointF>
#include <QWidget>
#include <optional>

namespace velto {

class WidgetTimer;

class VeltoHoldLoupe : public QWidget {
    Q_OBJECT
public:
    static constexpr double diameter = 230;
    static constexpr double magnification = 1.5;
    static constexpr double gap = 70;
    // A finger that jumps further than this between two moves before the lens shows cancels.
    static constexpr double jumpLimit = 18;

    VeltoHoldLoupe(QWidget* child, int holdTimeMs = 500, QWidget* parent = nullptr);
    ~VeltoHoldLoupe() override;

    std::optional<QPointF> lensPosition() const { return lens_; }
    std::optional<QString> hint() const { return hint_; }
    // Where the lenses stand for a finger at p, in the window of width w: the left edge and the
    // tops of the upper and lower lens; and the pill's top for that placement.
    struct Placement {
        double left, upperTop, lowerTop, pillTop;
    };
    static Placement placeFor(QPointF p, double windowWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void down(int id, QPointF at);
    void held();
    void move(QPointF at);
    void up(bool lifted);
    void stop();
    void scrolled(double delta);
    void sayHint();
    bool isOurs(QObject* watched) const;

    QWidget* child_;
    QWidget* layer_;
    int holdTimeMs_;
    WidgetTimer* holdTimer_;
    WidgetTimer* hintTimer_;
    WidgetTimer* releaseTimer_;
    std::optional<int> tracked_;
    std::optional<QPointF> start_;
    std::optional<QPointF> lens_;
    std::optional<QString> hint_;
    double scrolled_ = 0;
    bool clipboardHasText_ = false;
};

}  // namespace velto
