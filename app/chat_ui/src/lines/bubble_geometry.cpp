/*
 * Works out sizes in plain numbers, without painting anything: the width limit of a bubble, the
 * box of a picture and the cells of a media grid. Apart from the shared store of picture ratios,
 * the results depend on the arguments alone. Grids are laid out at full width first and then
 * scaled down as a whole.
 */
#include "chat_ui/src/lines/bubble_geometry.h"

#include <algorithm>

namespace velto {

namespace {
constexpr double gridWidth = 280;
constexpr double cellGap = 4;
// Two half cells and the gap fill the width: 138 + 4 + 138 = 280.
constexpr double halfCell = (gridWidth - cellGap) / 2;
}  // namespace

double bubbleMaxWidth(const ChatLine& line, double windowWidth) {
    // In a window 1000 wide, words may take 780 but a line with audio, a file or a location stops
    // at 304.
    const double share = windowWidth * 0.78;
    const bool wordsOnly = !line.audio && !line.attachment && !line.location;
    return wordsOnly ? share : std::min(304.0, share);
}

PictureShapes& PictureShapes::instance() {
    static PictureShapes shapes;
    return shapes;
}

double PictureShapes::clamp(double ratio) { return std::clamp(ratio, 0.3, 4.0); }

void PictureShapes::learn(const QString& lineId, QSizeF size) {
    // The size check also keeps the division below from a zero height.
    if (ratios_.contains(lineId) || size.width() <= 0 || size.height() <= 0) return;
    ratios_.insert(lineId, clamp(size.width() / size.height()));
}

QSizeF pictureBox(double ratio, double maxWidth) {
    double width = std::min(280.0, maxWidth);
    double height = width / ratio;
    // Too tall a picture is refitted by height to keep its ratio: 0.5 at 280 wide would be 560
    // high, so it becomes 180 by 360.
    if (height > 360) {
        height = 360;
        width = height * ratio;
    }
    return {width, height};
}

MediaGridLayout mediaGrid(int count, double width) {
    MediaGridLayout grid;
    // Seven items show 4 cells and leave an extra of 3.
    const int shown = std::min(std::max(count, 1), 4);
    grid.extra = count - shown;
    const double second = halfCell + cellGap;
    switch (shown) {
    case 1: grid.cells = {QRectF(0, 0, gridWidth, gridWidth)}; break;
    case 2: grid.cells = {QRectF(0, 0, halfCell, halfCell), QRectF(second, 0, halfCell, halfCell)}; break;
    case 3:
        grid.cells = {QRectF(0, 0, gridWidth, halfCell), QRectF(0, second, halfCell, halfCell),
                      QRectF(second, second, halfCell, halfCell)};
        break;
    default:
        grid.cells = {QRectF(0, 0, halfCell, halfCell), QRectF(second, 0, halfCell, halfCell),
                      QRectF(0, second, halfCell, halfCell), QRectF(second, second, halfCell, halfCell)};
        break;
    }
    // The height follows the lowest cell: 138 for two items, 280 for one, three or four.
    double bottom = 0;
    for (const QRectF& cell : grid.cells) bottom = std::max(bottom, cell.bottom());
    grid.size = QSizeF(gridWidth, bottom);
    if (width < gridWidth) {
        const double scale = width / gridWidth;
        // Corners and sizes shrink by the same factor, gaps included: at width 140 the half cells
        // are 69 and the gap 2.
        for (QRectF& cell : grid.cells) cell = QRectF(cell.topLeft() * scale, cell.size() * scale);
        grid.size *= scale;
    }
    return grid;
}

}  // namespace velto
