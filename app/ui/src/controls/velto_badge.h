#pragma once
// The round badge of a feature: a 38-unit circle with a thin brand-gradient rim and a soft glow,
// holding the feature's icon in the gradient. Panel headers and feature lists show it.
#include <QString>
#include <QWidget>

class QPainter;

namespace velto {

class VeltoBadge : public QWidget {
    Q_OBJECT
public:
    explicit VeltoBadge(QString icon, double size = 38, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    // The small error dot on the corner (a panel that needs attention).
    void setWarning(bool warning);
    bool warning() const { return warning_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBadge(QPainter& p, const QColor& face, const QColor& warningColour, qreal ratio) const;

    QString icon_;
    double size_;
    bool warning_ = false;
};

}  // namespace velto
