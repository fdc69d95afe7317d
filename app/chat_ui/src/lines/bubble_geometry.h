#pragma once
// The measures of bubbles, pictures and media grids: how wide a bubble may grow in a window,
// the box a picture is drawn in from its learned proportions, and the cells of a grid of one
// to four squares. Kept apart from painting so that the rules read and test on their own.
#include "chat_simple/src/models/chat_line.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace velto {

// The widest a bubble may be in a window of that width.
double bubbleMaxWidth(const ChatLine& line, double windowWidth);
// An unopened guarantee-read line is at least this wide.
inline constexpr double unopenedMinWidth = 200;

// The proportions (width over height) of the pictures drawn so far, by line id; written once
// per line, never removed.
class PictureShapes {
public:
    static PictureShapes& instance();
    static constexpr double defaultRatio = 1.375;
    static double clamp(double ratio);

    double shapeOf(const QString& lineId) const { return ratios_.value(lineId, defaultRatio); }
    bool knows(const QString& lineId) const { return ratios_.contains(lineId); }
    // Keeps the first ratio learned for the line; a picture without a size teaches nothing.
    void learn(const QString& lineId, QSizeF size);

private:
    QHash<QString, double> ratios_;
};

// The box of a picture in a bubble: the ratio within 280 wide (less in a narrower bubble) and
// 360 high.
QSizeF pictureBox(double ratio, double maxWidth = 280);

// The cells of a media grid of `count` items, 280 wide; the last shown cell carries "+" and
// the number of the items it stands for when there are more than four.
struct MediaGridLayout {
    std::vector<QRectF> cells;
    QSizeF size;
    int extra = 0;  // items beyond the four shown
};
// A bubble narrower than the grid draws it smaller, at `width`.
MediaGridLayout mediaGrid(int count, double width = 280);

}  // namespace velto
