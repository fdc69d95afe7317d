#pragma once
// A text style of the theme: size in logical units, weight, letter spacing and an optional
// colour. Made into a font with the text scale in effect where it is drawn.
#include <QColor>
#include <QFont>
#include <optional>

class QWidget;

namespace velto {

struct TextStyle {
    TextStyle(double size = 14, int weight = 400, double letterSpacing = 0)
        : size(size), weight(weight), letterSpacing(letterSpacing) {}

    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    std::optional<QColor> colour;

    TextStyle withWeight(int w) const { auto s = *this; s.weight = w; return s; }
    TextStyle withSize(double px) const { auto s = *this; s.size = px; return s; }
    TextStyle withColour(const QColor& c) const { auto s = *this; s.colour = c; return s; }
    TextStyle withLetterSpacing(double ls) const { auto s = *this; s.letterSpacing = ls; return s; }

    // The font at the given text scale.
    QFont font(double textScale = 1.0) const;
    // The font with the text scale in effect at the widget.
    QFont fontFor(const QWidget* context) const;
    // Applies font and colour to a widget (a label, a button).
    void applyTo(QWidget* widget) const;

    bool operator==(const TextStyle&) const = default;
};

// Qt's weights are the same 100..900 numbers since Qt 6.
QFont::Weight fontWeight(int weight);

}  // namespace velto
