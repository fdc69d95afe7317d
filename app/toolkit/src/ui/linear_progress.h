#pragma once
// A rounded linear progress bar: a track and a filled part for a known share (0..1), or, with no
// share, an indeterminate bar that runs along the track (still, at its start, with animations off).
#include <QColor>
#include <QWidget>
#include <optional>

namespace velto {

class WidgetTimer;

class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(std::optional<double> value = std::nullopt, QWidget* parent = nullptr);
    // None: indeterminate. A share is held to 0..1.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }
    bool isIndeterminate() const { return !value_; }
    void setColours(QColor bar, QColor track);
    void setBarHeight(int height);
    // The filled part as drawn, in this widget's coordinates.
    QRectF barRect() const;
    QSize sizeHint() const override { return QSize(200, height_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void run();
    std::optional<double> value_;
    std::optional<QColor> bar_, track_;
    int height_ = 4;
    double phase_ = 0;  // 0..1 along the track, for the indeterminate bar
    WidgetTimer* timer_;
};

}  // namespace velto
