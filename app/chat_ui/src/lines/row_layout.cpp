/*
 * Turns one row entry into positioned pieces and touch areas for a given width, and answers
 * questions about the result. layoutRow picks a routine by the row's kind; each one measures its
 * text, places its pieces from the row's top left and sets the height last, from what it placed.
 * Chat bubbles are handed on to layoutBubble. The context's theme has to be set, as every routine
 * here takes fonts and colours from it. The order of the two lists matters afterwards: later
 * pieces are drawn over earlier ones, and later touch areas are found first.
 */
#include "chat_ui/src/lines/row_layout.h"

#include "chat_ui/src/lines/bubble_layout.h"
#include "chat_ui/src/lines/content_layout.h"
#include "chat_ui/src/lines/row_blocks.h"
#include "chat_ui/src/lines/row_words.h"
#include "words/src/velto_when.h"

#include <QFontMetricsF>
#include <cmath>

namespace velto {

namespace {

QColor mutedInk(const Theme& theme) { return theme.mutedText(); }

// A centred pill with 12 beside the words and 12 above and below it: words 60 wide in a row of 400
// give a pill 84 wide starting at 158. With a font 16 high the pill is 24 and the row 48.
void layoutDay(RowLayout& layout, const RowEntry& row, const RowContext& context, int width) {
    const QFont font = rowFont(context, context.theme->text.labelSmall.withWeight(600));
    const QString words = velto_when::chatDay(Timestamp::fromDateTime(row.day.startOfDay()), context.now);
    const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(words));
    const double height = QFontMetricsF(font).height() + 8;
    const QRectF pill((width - textWidth - 24) / 2, 12, textWidth + 24, height);
    const ColorScheme& scheme = context.theme->scheme;
    layout.pieces.push_back(boxPiece(pill, scheme.surfaceContainerHigh.value_or(scheme.surface), 12));
    RowPiece label = wordsPiece(pill, words, font, mutedInk(*context.theme), 1);
    label.align = Qt::AlignCenter;
    layout.pieces.push_back(label);
    layout.height = int(pill.bottom() + 12);
}

// While earlier lines load, a spinner takes the button's place and no touch area is added, so a
// second tap cannot ask again. Without a list state the button is shown.
void layoutEarlier(RowLayout& layout, const RowContext& context, int width) {
    if (context.state && context.state->loadingEarlier) {
        RowPiece spinner;
        spinner.kind = RowPiece::Kind::spinner;
        spinner.rect = QRectF(width / 2.0 - 10, 10, 20, 20);
        spinner.ink = context.theme->scheme.primary;
        layout.pieces.push_back(spinner);
        layout.height = 40;
        return;
    }
    // The touch area's rectangle is left empty here; the button block sets it to its own box when
    // placed.
    const RowBlock button = buttonBlock(QStringLiteral("Load earlier messages"), QStringLiteral("history"),
                                        rowFont(context, context.theme->text.labelLarge), context.theme->scheme.primary,
                                        std::nullopt, HitArea{{}, RowAction::loadEarlier, {}, {}});
    button.place(layout, QRectF((width - button.size.width()) / 2, 6, button.size.width(), button.size.height()));
    layout.height = int(button.size.height() + 12);
}

// Measured and drawn at the same width, 24 in from each side, so the lines break where the height
// expects them to.
void layoutNotice(RowLayout& layout, const ChatLine& line, const RowContext& context, int width) {
    const QFont font = rowFont(context, context.theme->text.labelSmall);
    const QSizeF size = wordsSize(line.text, font, width - 48);
    RowPiece words = wordsPiece(QRectF(24, 6, width - 48, size.height()), line.text, font, mutedInk(*context.theme));
    words.align = Qt::AlignHCenter;
    layout.pieces.push_back(words);
    layout.height = int(size.height() + 12);
}

void layoutCall(RowLayout& layout, const ChatLine& line, const RowContext& context, int width) {
    const Theme& theme = *context.theme;
    const bubble_words::CallLook look = bubble_words::callLook(line);
    const QColor ink = look.missed ? theme.scheme.error : theme.scheme.onSurface;
    const QColor face = line.fromMe ? context.look.mine(theme) : VeltoChatLook::theirsPlain(theme);
    // The box takes at most 78 percent of the window, or of the row when the window's width is not
    // known: 390 of 500, which leaves 366 for the content.
    const double maxWidth = (context.windowWidth > 0 ? context.windowWidth : width) * 0.78;
    RowColumn column;
    column.add(iconWordsBlock(look.icon, 22, line.text, rowFont(context, theme.text.bodyLarge), ink, maxWidth - 24));
    column.gap(4);
    // Being right-aligned, this block stretches, which puts the time at the right edge of the
    // column even when the label is wider.
    RowBlock time = wordsBlock(velto_when::chatWhen(line.at), rowFont(context, theme.text.labelSmall), mutedInk(theme), maxWidth - 24, 1, {},
                               Qt::AlignRight);
    column.add(time);
    const QSizeF inner = column.size();
    // The 24 and 16 added to the content are the margins of 12 and 8 taken off again when the
    // column is placed; the two have to change together.
    const double boxWidth = std::min(maxWidth, inner.width() + 24);
    const double left = line.fromMe ? width - 8 - boxWidth : 8;
    const QRectF box(left, 4, boxWidth, inner.height() + 16);
    layout.pieces.push_back(boxPiece(box, face, 16));
    column.place(layout, box.adjusted(12, 8, -12, -8));
    // The whole box opens the details, but only for a line that carries call data in a list that
    // can show them.
    if (line.call && context.callDetails) layout.hits.push_back(HitArea{box, RowAction::callDetails, line.id, {}});
    layout.height = int(std::ceil(box.bottom() + 4));
}

}  // namespace

std::pair<double, double> RowLayout::drawnSpan(double width) const {
    // Smoothed edges and the words' clip reach a pixel or so past a piece's box.
    constexpr double edge = 2;
    // Starts inside out, so that a row with nothing drawn ends with right below left and yields
    // the empty span.
    double left = width;
    double right = 0;
    for (const RowPiece& piece : pieces) {
        if (piece.kind == RowPiece::Kind::widget || piece.rect.isEmpty()) continue;
        left = std::min(left, piece.rect.left() - edge);
        right = std::max(right, piece.rect.right() + edge);
    }
    // Rounded outwards to whole units, then kept within the row: a piece from 10.4 to 50.2 grows
    // to 8.4 and 52.2 and gives 8 to 53.
    left = std::max(0.0, std::floor(left));
    right = std::min(width, std::ceil(right));
    return right > left ? std::pair(left, right) : std::pair(0.0, 0.0);
}

const HitArea* RowLayout::hitAt(QPointF point, bool secondary) const {
    // Areas added later lie over the earlier ones (a button inside its bubble). A grid cell's
    // menu area answers only the secondary touch, plain taps go to the cell's content; a
    // reaction chip answers both.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!it->rect.contains(point)) continue;
        // An area of the wrong sort is passed over rather than ending the search, so a touch can
        // reach a fitting area beneath it. The pointer returned points into `hits` and is valid
        // only while that list is unchanged.
        if (it->action != RowAction::reaction && (it->action == RowAction::menu) != secondary) continue;
        return &*it;
    }
    return nullptr;
}

// A row of kind line must have its line set. Calls are tested before notices, so a line that is
// both is laid out as a call.
RowLayout layoutRow(const RowEntry& row, const RowContext& context, int width) {
    RowLayout layout;
    switch (row.kind) {
    case RowEntry::Kind::day: layoutDay(layout, row, context, width); break;
    case RowEntry::Kind::earlier: layoutEarlier(layout, context, width); break;
    case RowEntry::Kind::line:
        if (bubble_words::isCallLine(*row.line)) {
            layoutCall(layout, *row.line, context, width);
        } else if (row.line->notice) {
            layoutNotice(layout, *row.line, context, width);
        } else {
            layoutBubble(layout, row, context, width);
        }
        break;
    }
    return layout;
}

}  // namespace velto
