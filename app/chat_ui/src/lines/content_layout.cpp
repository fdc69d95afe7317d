/*
 * Builds what a bubble holds besides its text: voice notes, files, pictures, videos, shared
 * conversations, location cards and album grids. The work has two steps: a block is measured
 * first, within the width it may take, and its lambda runs later with the final box, adding pieces
 * to draw and areas to touch to the RowLayout. contentBlock stacks the blocks of a single line,
 * while albumGridBlock sets several lines into cells through placeCell. The context supplies
 * fonts, picture states and, where it has them, live widgets that replace the drawn players.
 */
#include "chat_ui/src/lines/content_layout.h"

#include "chat_simple/src/models/chat_albums.h"
#include "chat_ui/src/lines/bubble_geometry.h"
#include "chat_ui/src/lines/line_colours.h"
#include "chat_ui/src/lines/line_players.h"
#include "media/src/ui/inline_audio.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_words.h"
#include "toolkit/src/fixed_roles.h"
#include "words/src/distance_words.h"
#include "words/src/velto_when.h"

#include <QWidget>

namespace velto {

// The widths of the content views, in a bubble that is wide enough.
constexpr double fullVoiceWidth = 280;
// An upper limit and not a fixed width: file rows and shared conversations take the smaller of
// this and the room given, so a bubble with room for 200 gets 200.
constexpr double fullFileWidth = 240;

namespace {

constexpr double locationWidth = 260;
constexpr double recordingCardWidth = 280;

// The rectangle stays empty because the box is not known while a block is measured; code here that
// adds the area to a layout sets it at placement.
HitArea hitFor(RowAction action, const ChatLine& line) { return HitArea{{}, action, line.id, {}}; }

// A touch area that a screen reader meets as a button of that name.
HitArea buttonFor(RowAction action, const ChatLine& line, const QString& label) {
    HitArea hit = hitFor(action, line);
    hit.label = label;
    return hit;
}

// Without a state in the context no file counts as busy.
bool busyFile(const RowContext& context, const ChatLine& line) {
    return context.state && context.state->busyFiles.contains(line.id);
}

// A round button with an icon and a label beside it, as wide as given: the voice note and a sound.
RowBlock playerBlock(const ChatLine& line, const QString& label, RowAction action, const RowContext& context,
                     const QColor& ink, double maxWidth) {
    // The words begin 52 in: the button of 40 and a gap of 12. They are measured and placed with
    // the same font, width and limit of two lines; if these drift apart, the reserved height no
    // longer fits the words.
    const double voiceWidth = std::min(fullVoiceWidth, maxWidth);
    const QFont font = rowFont(context, context.theme->text.bodyMedium);
    const QSizeF words = wordsSize(label, font, voiceWidth - 52, 2);
    const QSizeF size(voiceWidth, std::max(40.0, words.height()));
    // Captures by value, because the lambda runs after this function has returned. The line and
    // the context are copies, but what the context points to is not and has to be there at
    // placement.
    return RowBlock{size, 0, false, [=](RowLayout& layout, const QRectF& box) {
                        const QRectF circle(box.left(), box.top(), 40, 40);
                        layout.pieces.push_back(boxPiece(circle, line_colours::withAlpha(ink, 0.12), 20));
                        layout.pieces.push_back(iconPiece(circle.adjusted(8, 8, -8, -8), QStringLiteral("play_arrow"), ink));
                        // Words lower than the button are centred on it, so words 20 high start 10
                        // down; taller ones start at the top.
                        const QRectF wordsBox(box.left() + 52, box.top() + std::max(0.0, (40 - words.height()) / 2),
                                              voiceWidth - 52, words.height());
                        layout.pieces.push_back(wordsPiece(wordsBox, label, font, ink, 2));
                        HitArea hit = hitFor(action, line);
                        // The whole box takes the tap, words included, and not just the circle.
                        hit.rect = box;
                        layout.hits.push_back(hit);
                    }};
}

RowBlock fileRowBlock(const ChatLine& line, const ChatAttachment& file, const QString& note, const RowContext& context,
                      const QColor& ink, double maxWidth) {
    const double fileWidth = std::min(fullFileWidth, maxWidth);
    RowColumn column;
    QStringList parts{file.name};
    if (file.bytes > 0) parts.append(velto_when::fileSize(file.bytes));
    // An empty name is dropped before the parts are joined, so no separator is left standing in
    // front of the size.
    parts.removeAll(QString());
    const QFont nameFont = rowFont(context, context.theme->text.bodyMedium);
    const QSizeF words = wordsSize(parts.join(QStringLiteral(" · ")), nameFont, fileWidth - 28, 2);
    const QString name = parts.join(QStringLiteral(" · "));
    column.add(RowBlock{QSizeF(fileWidth, std::max(24.0, words.height())), 0, false,
                        [=](RowLayout& layout, const QRectF& box) {
                            layout.pieces.push_back(iconPiece(QRectF(box.left(), box.top(), 22, 22),
                                                              QStringLiteral("insert_drive_file"), ink));
                            layout.pieces.push_back(wordsPiece(QRectF(box.left() + 28, box.top(), fileWidth - 28, words.height()),
                                                               name, nameFont, ink, 2));
                        }});
    if (!note.isEmpty()) {
        column.gap(2);
        column.add(wordsBlock(note, rowFont(context, context.theme->text.labelSmall), ink, fileWidth));
    }
    // Something can be done with the file when it has a server id or a local path; with neither,
    // the row ends after its name and note.
    const bool actionable = line.serverId != 0 || !file.path.isEmpty();
    if (actionable && busyFile(context, line)) {
        column.gap(4);
        const RowBlock spinner = spinnerBlock(18, ink);
        // The spinner is wrapped because busy can only be set at placement, when there is a layout
        // to set it on. It takes the place of both buttons, so a file being worked on offers
        // neither Save nor Open.
        column.add(RowBlock{spinner.size, 0, false, [spinner](RowLayout& layout, const QRectF& box) {
                                layout.busy = true;
                                spinner.place(layout, box);
                            }});
    } else if (actionable) {
        const QFont buttonFont = rowFont(context, context.theme->text.labelLarge);
        column.gap(4);
        column.add(flowBlock({buttonBlock(QStringLiteral("Save"), QStringLiteral("download"), buttonFont, ink, std::nullopt,
                                          buttonFor(RowAction::saveFile, line, QStringLiteral("Save"))),
                              buttonBlock(QStringLiteral("Open"), QStringLiteral("open_in_new"), buttonFont, ink, std::nullopt,
                                          buttonFor(RowAction::openFile, line, QStringLiteral("Open")))},
                             4, fileWidth));
    }
    return column.asBlock();
}

RowBlock shareRowBlock(const ChatLine& line, const ChatAttachment& file, const RowContext& context, const QColor& ink,
                       double maxWidth) {
    const double fileWidth = std::min(fullFileWidth, maxWidth);
    const QString title = file.conversationShareTitle().isEmpty()
                              ? QStringLiteral("Shared conversation")
                              : QStringLiteral("Shared conversation with ") + file.conversationShareTitle();
    // Both texts are stacked and measured as one block, 36 narrower than the row: the mark of 24
    // and a gap of 12.
    RowColumn words;
    words.add(wordsBlock(title, rowFont(context, context.theme->text.bodyMedium.withWeight(600)), ink, fileWidth - 36));
    words.add(wordsBlock(QStringLiteral("Tap to read"), rowFont(context, context.theme->text.bodySmall), ink, fileWidth - 36));
    const RowBlock text = words.asBlock();
    const bool busy = busyFile(context, line);
    return RowBlock{QSizeF(fileWidth, std::max(28.0, text.size.height())), 0, false,
                    [=](RowLayout& layout, const QRectF& box) {
                        const QRectF mark(box.left(), box.top(), 24, 24);
                        if (busy) {
                            layout.busy = true;
                            spinnerBlock(24, ink).place(layout, mark);
                        } else {
                            layout.pieces.push_back(iconPiece(mark, QStringLiteral("forum"), ink));
                        }
                        text.place(layout, QRectF(box.left() + 36, box.top(), fileWidth - 36, text.size.height()));
                        // Added whether or not the file is busy, so the row can be touched while
                        // the spinner turns. A screen reader hears the title as the button's name.
                        HitArea hit = buttonFor(RowAction::readShare, line, title);
                        hit.rect = box;
                        layout.hits.push_back(hit);
                    }};
}

// The picture of a line in a box: waiting, shown, or the way to try again.
void placePicture(RowLayout& layout, const ChatLine& line, const RowContext& context, const QColor& ink, const QRectF& box,
                  bool cell) {
    // The state is read at placement, and the layout keeps the pieces of that state until the row
    // is laid out anew. line.attachment has to be set, since the undecodable case reads its label.
    const PictureLoader::Picture& picture = context.pictures->picture(line);
    switch (picture.state) {
    case PictureLoader::State::waiting: {
        layout.pieces.push_back(boxPiece(box, line_colours::withAlpha(ink, 0.06), 12));
        RowPiece spinner;
        spinner.kind = RowPiece::Kind::spinner;
        spinner.rect = QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24));
        spinner.ink = ink;
        // No touch area goes with the spinner, so a picture that is still waiting cannot be
        // opened.
        layout.pieces.push_back(spinner);
        return;
    }
    case PictureLoader::State::shown: {
        RowPiece piece;
        piece.kind = RowPiece::Kind::picture;
        piece.rect = box;
        // The piece carries the line's id and not the picture itself, so whoever paints it has to
        // look the picture up.
        piece.lineId = line.id;
        piece.radii = {12, 12, 12, 12};
        layout.pieces.push_back(piece);
        HitArea hit = hitFor(RowAction::openPicture, line);
        hit.rect = box;
        layout.hits.push_back(hit);
        return;
    }
    case PictureLoader::State::undecodable:
        layout.pieces.push_back(wordsPiece(box, line.attachment->label(), rowFont(context, context.theme->text.bodyMedium), ink));
        return;
    case PictureLoader::State::failed: break;
    }
    const QString words = QStringLiteral("Picture · tap to try again");
    // A cell gets its size from the grid and shows just the icon. The other branch is met only
    // when the picture failed between measuring and placing, because pictureBlock returns a button
    // of its own for one that had already failed.
    if (cell) {
        layout.pieces.push_back(iconPiece(QRectF(box.center() - QPointF(16, 16), QSizeF(32, 32)), QStringLiteral("broken_image"), ink));
    } else {
        buttonBlock(words, QStringLiteral("broken_image"), rowFont(context, context.theme->text.labelLarge), ink, std::nullopt,
                    hitFor(RowAction::retryPicture, line))
            .place(layout, box);
    }
    // The whole box tries again, so a tap beside the icon counts too.
    HitArea hit = hitFor(RowAction::retryPicture, line);
    hit.rect = box;
    layout.hits.push_back(hit);
}

RowBlock pictureBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    const PictureLoader::Picture& picture = context.pictures->picture(line);
    // A failed picture takes a button's room instead of a picture's, so going into or out of this
    // state can change the row's height.
    if (picture.state == PictureLoader::State::failed) {
        RowBlock button = buttonBlock(QStringLiteral("Picture · tap to try again"), QStringLiteral("broken_image"),
                                      rowFont(context, context.theme->text.labelLarge), ink, std::nullopt,
                                      hitFor(RowAction::retryPicture, line));
        return button;
    }
    // The size follows from the shape kept for the line's id and not from the load state, so a
    // waiting, a shown and an undecodable picture are boxed by the same rule.
    const QSizeF size = pictureBox(PictureShapes::instance().shapeOf(line.id), maxWidth);
    return RowBlock{size, 0, false, [=](RowLayout& layout, const QRectF& box) {
                        // Uses the measured size from the box's corner, so a wider box from the
                        // caller does not stretch the picture.
                        placePicture(layout, line, context, ink, QRectF(box.topLeft(), size), false);
                    }};
}

// A dark square with a play circle, and the length at the bottom left: a video in a cell.
void placeVideoTile(RowLayout& layout, const ChatLine& line, const RowContext& context, const QRectF& box) {
    // Needs line.attachment, whose length is read below; contentBlock and placeCell test it before
    // they lead here.
    layout.pieces.push_back(boxPiece(box, line_colours::videoTile, 12));
    const QRectF circle(box.center() - QPointF(22, 22), QSizeF(44, 44));
    layout.pieces.push_back(boxPiece(circle, line_colours::withAlpha(FixedRoles::media.background, 140 / 255.0), 22));
    layout.pieces.push_back(iconPiece(circle.adjusted(8, 8, -8, -8), QStringLiteral("play_arrow"), FixedRoles::media.ink));
    const QString length = ChatAttachment::lengthOf(line.attachment->lengthSeconds());
    const QFont font = rowFont(context, context.theme->text.labelSmall);
    // The text starts 22 in, after the icon. A length 30 wide gives a badge of 62, which leaves 10
    // free on the right.
    const double badgeWidth = 24 + QFontMetricsF(font).horizontalAdvance(length) + 8;
    const QRectF badge(box.left() + 6, box.bottom() - 26, badgeWidth, 20);
    layout.pieces.push_back(boxPiece(badge, FixedRoles::scrim, 8));
    layout.pieces.push_back(iconPiece(QRectF(badge.left() + 4, badge.top() + 2, 16, 16), QStringLiteral("videocam"), FixedRoles::media.ink));
    RowPiece words = wordsPiece(badge.adjusted(22, 0, 0, 0), length, font, FixedRoles::media.ink, 1);
    words.align = Qt::AlignLeft | Qt::AlignVCenter;
    layout.pieces.push_back(words);
    // A video uses the same action as a picture, so the receiver can tell them apart only by the
    // line.
    HitArea hit = hitFor(RowAction::openPicture, line);
    hit.rect = box;
    layout.hits.push_back(hit);
}

RowBlock videoBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    // Played in the line: the player widget of a row on screen.
    if (context.players) return widgetBlock(context.players->video(line, ink), maxWidth);
    const QString label = bubble_words::mediaLabel(*line.attachment);
    const QFont font = rowFont(context, context.theme->text.bodySmall);
    const double width = std::min(280.0, maxWidth);
    // Keeps the proportion of 280 to 158: with room for 140 the tile is 79 high.
    const double height = width * 158 / 280;
    const QSizeF words = wordsSize(label, font, width, 2);
    return RowBlock{QSizeF(width, height + 4 + words.height()), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        placeVideoTile(layout, line, context, QRectF(box.left(), box.top(), width, height));
                        layout.pieces.push_back(wordsPiece(QRectF(box.left(), box.top() + height + 4, width, words.height()), label, font, ink, 2));
                    }};
}

RowBlock attachmentBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    const ChatAttachment& file = *line.attachment;
    // Tested before the kind, so a direct file without a server id gets a plain file row even when
    // it is a picture or a video.
    if (file.direct && line.serverId == 0) {
        return fileRowBlock(line, file, QStringLiteral("Sent directly, phone to phone"), context, ink, maxWidth);
    }
    if (file.kind == QLatin1String("image")) return pictureBlock(line, context, ink, maxWidth);
    if (file.kind == QLatin1String("video")) return videoBlock(line, context, ink, maxWidth);
    if (file.kind == QLatin1String("audio")) {
        return playerBlock(line, bubble_words::mediaLabel(file), RowAction::playSound, context, ink, maxWidth);
    }
    if (file.isConversationShare()) return shareRowBlock(line, file, context, ink, maxWidth);
    // Any kind not named above ends here, so an unknown one still shows its name and size.
    return fileRowBlock(line, file, {}, context, ink, maxWidth);
}

}  // namespace

// Blocks take their fonts from here for measuring and for drawing alike; a font from elsewhere in
// just one of the two would make the words miss their box.
QFont rowFont(const RowContext& context, const TextStyle& style) {
    return context.widget ? style.fontFor(context.widget) : style.font();
}

bool isGridAlbum(const std::vector<const ChatLine*>& lines) {
    // all_of holds for an empty list, so this test also keeps a list without lines from passing as
    // an album.
    if (lines.size() < 2) return false;
    return std::all_of(lines.begin(), lines.end(), [](const ChatLine* line) { return isAlbumMedia(*line); });
}

void placeCell(RowLayout& layout, const ChatLine& line, const RowContext& context, const QColor& ink, const QRectF& cell) {
    // Both branches read the attachment, so a line without one leaves its cell bare.
    if (!line.attachment) return;
    // A video in a cell stays a drawn tile even when the context has players, unlike in
    // videoBlock.
    if (line.attachment->kind == QLatin1String("video")) {
        placeVideoTile(layout, line, context, cell);
    } else {
        placePicture(layout, line, context, ink, cell, true);
    }
}

bool asRecordingCard(const RowContext& context, const ChatLine& line) {
    // The conversation is tested for null here, before the next line reads it. Only the member's
    // own audio with a server id gets this far.
    if (!context.sources || !context.recordingCards || !line.audio || !line.fromMe || line.serverId == 0 || !context.conversation) return false;
    return context.conversation->isSelf() || context.conversation->isHere();
}

std::optional<RowBlock> contentBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    RowColumn column;
    // asRecordingCard has already made sure that sources is set. A null card is fine: the line
    // then gets the player widget or, without players, the drawn player.
    QWidget* recordingCard = asRecordingCard(context, line) ? context.sources->recordingCardOf(line) : nullptr;
    if (recordingCard) {
        column.add(widgetBlock(recordingCard, std::min(maxWidth, recordingCardWidth)));
        column.gap(4);
    } else if (line.audio && context.players) {
        column.add(widgetBlock(context.players->voice(line, ink), maxWidth));
        column.gap(4);
    } else if (line.audio) {
        column.add(playerBlock(line, bubble_words::voiceLabel(*line.audio), RowAction::playVoice, context, ink, maxWidth));
        column.gap(4);
    }
    // Not an else: a line with audio, an attachment and a location shows all of them, stacked in
    // this order.
    if (line.attachment) {
        column.add(attachmentBlock(line, context, ink, maxWidth));
        column.gap(4);
    }
    if (line.location) column.add(locationCardBlock(line, context, ink, std::min(maxWidth, locationWidth)));
    // A line with none of these gives no block at all, not one of zero height, so callers have to
    // test the result.
    if (column.empty()) return std::nullopt;
    return column.asBlock();
}

RowBlock albumGridBlock(const std::vector<const ChatLine*>& lines, const RowContext& context, const QColor& ink, double maxWidth) {
    const MediaGridLayout grid = mediaGrid(int(lines.size()), maxWidth);
    // The vector is copied into the block but its pointers are not owned, so the lines have to
    // live until the block is placed. The cells index into the lines, so the grid may not have
    // more cells than there are lines.
    return RowBlock{grid.size, 0, false, [=](RowLayout& layout, const QRectF& box) {
                        for (size_t i = 0; i < grid.cells.size(); ++i) {
                            const ChatLine& line = *lines[i];
                            const QRectF cell = grid.cells[i].translated(box.topLeft());
                            placeCell(layout, line, context, ink, cell);
                            // A long press or a right click on a cell opens that line's own menu.
                            layout.hits.push_back(HitArea{cell, RowAction::menu, line.id, QStringLiteral("cell")});
                            if (!line.reactions.isEmpty()) {
                                const QString badge = bubble_words::reactionBadge(line.reactions);
                                const QFont font = rowFont(context, TextStyle(12));
                                const double width = QFontMetricsF(font).horizontalAdvance(badge) + 12;
                                // The badge sits 4 in from the cell's lower right corner. With the
                                // right edge at 200 and text 18 wide, it is 30 wide and starts at
                                // 166.
                                const QRectF at(cell.right() - 4 - width, cell.bottom() - 4 - 20, width, 20);
                                layout.pieces.push_back(boxPiece(at, FixedRoles::scrim, 8));
                                RowPiece words = wordsPiece(at, badge, font, FixedRoles::media.ink, 1);
                                words.align = Qt::AlignCenter;
                                layout.pieces.push_back(words);
                            }
                            const bool last = int(i) == int(grid.cells.size()) - 1;
                            if (last && grid.extra > 0) {
                                layout.pieces.push_back(boxPiece(cell, FixedRoles::scrim, 12));
                                QFont font = rowFont(context, TextStyle(32, 700));
                                // One more than extra, because the scrim hides this cell's own
                                // picture as well: with extra at 3 the label reads +4.
                                RowPiece more = wordsPiece(cell, QStringLiteral("+") + QString::number(grid.extra + 1), font, FixedRoles::media.ink, 1);
                                more.align = Qt::AlignCenter;
                                layout.pieces.push_back(more);
                            }
                        }
                    }};
}

}  // namespace velto
