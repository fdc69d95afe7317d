#pragma once
// An icon-font glyph filled with the brand gradient instead of one colour. Badges and headers use
// it.
#include <QString>
#include <QWidget>

namespace velto {

class NeonIcon : public QWidget {
    Q_OBJECT
public:
    NeonIcon(QString icon, double size, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    QSize sizeHint() const override { return QSize(qCeil(size_), qCeil(size_)); }
    // The painting on its own (white glyph, then the gradient kept only where the glyph is).
    static QImage render(const QString& icon, double size, double devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    double size_;
};

}  // namespace velto
