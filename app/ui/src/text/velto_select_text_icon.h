#pragma once
// The drawn icon of selecting text: a text box, highlighted up to a caret in its middle (the
// partial form) or wholly with the caret at its right end (the complete form). From 48 across
// the box holds the word "SOME" or "ALL"; smaller, it holds bars. The trackpad, the select-text
// dialog and the message menu show it.
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace velto {

class VeltoSelectTextIcon : public QWidget {
    Q_OBJECT
public:
    // Without a size the icon is 24 across; without a colour it takes the theme's text colour.
    explicit VeltoSelectTextIcon(bool all, std::optional<double> size = std::nullopt,
                                 std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);

    bool isAll() const { return all_; }
    QSize sizeHint() const override;

    // Draws the icon centred in the box, on its 24-unit grid.
    static void paint(QPainter& painter, const QRectF& box, bool all, const QColor& colour, const QString& fontFamily);
    // Whether the box is large enough for words instead of bars.
    static bool showsWords(double size) { return size >= 48; }
    // The font size of the word that fits a rectangle: 0.7 of its height, shrunk to 94 percent
    // of its width when the word is wider.
    static double wordSize(const QString& word, const QRectF& rect, const QString& fontFamily);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool all_;
    double size_;
    QColor colour_;
};

}  // namespace velto
