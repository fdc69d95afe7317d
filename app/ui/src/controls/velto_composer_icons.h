#pragma once
// The chat composer's painted icons: the plus (a ring and a cross in the warm gradient) and the
// send face (a rounded square in the warm gradient or a given colour, with a painted arrow or a
// given icon). Shapes are in hundredths of the box's width, so they scale with it.
#include <QColor>
#include <QLinearGradient>
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

// The warm gradient of the composer icons, top-left to bottom-right over the box.
QLinearGradient veltoWarmGradient(const QRectF& box);

class VeltoPlusIcon : public QWidget {
    Q_OBJECT
public:
    explicit VeltoPlusIcon(double size = 34, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 34); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

class VeltoSendIcon : public QWidget {
    Q_OBJECT
public:
    VeltoSendIcon(double size = 44, std::optional<QString> icon = std::nullopt,
                  std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);
    bool paintsArrow() const { return !icon_; }
    bool usesGradient() const { return !colour_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    std::optional<QString> icon_;
    std::optional<QColor> colour_;
};

}  // namespace velto
