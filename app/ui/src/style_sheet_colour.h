#pragma once
// A colour as Qt style sheets write it, for the kit's controls that draw through a style sheet.
#include <QColor>
#include <QString>

namespace velto {

// The colour's own opacity times the given one.
inline QString cssColour(QColor colour, double alpha = 1.0) {
    return QString("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF() * alpha);
}

}  // namespace velto
