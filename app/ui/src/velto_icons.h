#pragma once
// The kit's icons: glyphs of the Material Icons font (installed by the set-up script) named as
// the font names them, drawn in a given colour and size. Icons the font lacks are painted by
// their own elements (the composer's plus and send icons).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

namespace VeltoIcons {
// The glyph of a Material icon name ("expand_more"), or the empty text for an unknown name.
QString glyph(const QString& name);
QFont font(double pixelSize);
// False when the icon font is not installed; icons then draw nothing.
bool available();
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour);
// The icon as a picture, for Qt's own buttons and for rows that paint the same icon many times.
QPixmap pixmap(const QString& name, double size, const QColor& colour, qreal pixelRatio = 1.0);
// The icon for Qt's own buttons, drawn only once a button shows it in a state: the picture above
// for the normal state, `disabledColour` (when given) for the disabled one, and Qt's own tint of
// the normal picture for the others, as a QIcon made of that picture gives. A hidden button
// draws nothing, and one never disabled no disabled picture.
QIcon icon(const QString& name, double size, const QColor& colour, std::optional<QColor> disabledColour = std::nullopt);
}  // namespace VeltoIcons

class VeltoIcon : public QWidget {
    Q_OBJECT
public:
    VeltoIcon(QString name, double size, QColor colour, QWidget* parent = nullptr);
    QString name() const { return name_; }
    QColor colour() const { return colour_; }
    void setColour(QColor colour) { colour_ = colour; update(); }
    void setName(QString name) { name_ = std::move(name); update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double size_;
    QColor colour_;
};

}  // namespace velto
