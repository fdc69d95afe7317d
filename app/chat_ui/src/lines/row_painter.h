#pragma once
// Paints a row's layout: rounded boxes with their frames and shadows, words with their marks,
// icons, pictures cut to fill their box, and spinners.
#include "chat_ui/src/lines/row_layout.h"

class QPainter;

namespace velto {

void paintRow(QPainter& painter, const RowLayout& layout, const QPointF& origin, PictureLoader* pictures);

}  // namespace velto
