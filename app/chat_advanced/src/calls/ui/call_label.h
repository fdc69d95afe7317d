#pragma once
// The centred, wrapping words of the call page's forms, in the page's white inks.
#include <QRgb>

class QLabel;
class QWidget;

namespace velto {

struct TextStyle;

QLabel* callLabel(const TextStyle& style, QRgb ink, QWidget* parent);

}  // namespace velto
