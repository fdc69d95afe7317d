/*
 * Lays out one chat line as a bubble: layoutBubble first measures a column of blocks, then sizes
 * the face around it and lets each block append its drawing pieces and touch areas to the row's
 * RowLayout. A block is a size plus a place function, so nothing gets a position until the
 * bubble's own size is known. The order of the two lists matters, because easing remembers indices
 * into them: the face first, then the bubble's contents, then the reaction chips. When
 * BubbleMotion says a height is still changing, showHeight adjusts those pieces, and
 * stepBubbleHeight can repeat that later without a new layout.
 */
#include "chat_ui/src/lines/bubble_layout.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_ui/src/lines/bubble_geometry.h"
#include "chat_ui/src/lines/bubble_motion.h"
#include "chat_ui/src/lines/content_layout.h"
#include "chat_ui/src/lines/line_colours.h"
#include "chat_ui/src/lines/location_request.h"
#include "chat_ui/src/lines/row_words.h"
#include "chat_ui/src/lines/transcript_status_block.h"
#include "ui/src/velto_colours.h"
#include "words/src/velto_when.h"

namespace velto {

namespace {

constexpr double sideMargin = 8;
// Holds the 32 wide sender picture and 8 of space before the bubble.
constexpr double pictureRoom = 40;
// Also serves as the mark of a search frame: layoutBubble compares the frame's colour with this
// one to decide on the amber shadow, so both uses must keep the same value.
const QColor searchAmber(0xF9, 0xA8, 0x25);
const QColor flameRed(0xD3, 0x2F, 0x2F);

// The colours a bubble is drawn in.
struct BubbleInk {
    QColor face, words, faded;
};

// Picks the colours by who sent the line and whether it failed. An own failed line takes the error
// container colours, or the plain error colours where the scheme has no container. In both cases
// faded is the words' colour at 0.7 alpha.
BubbleInk inkOf(const ChatLine& line, const RowContext& context) {
    const ColorScheme& scheme = context.theme->scheme;
    if (line.fromMe && line.status == ChatStatus::failed) {
        const QColor words = scheme.onErrorContainer.value_or(scheme.onError);
        return {scheme.errorContainer.value_or(scheme.error), words, line_colours::withAlpha(words, 0.7)};
    }
    const QColor face = line.fromMe ? context.look.mine(*context.theme) : VeltoChatLook::theirsPlain(*context.theme);
    return {face, scheme.onSurface, line_colours::withAlpha(scheme.onSurface, 0.7)};
}

// An empty result means no name is drawn. That is so for own lines and for chats that are neither
// a group nor the self chat, where the other side is already known. It is also empty when there
// are no sources to ask.
QString authorLabel(const ChatLine& line, const RowContext& context) {
    const Conversation& chat = *context.conversation;
    if (line.fromMe || (chat.groupId() <= 0 && !chat.isSelf())) return {};
    return context.sources ? context.sources->authorOf(line) : QString();
}

// Falls back to the theme's primary colour in the self chat, when friend colours are off, and when
// the sender has no colour of their own.
QColor authorColour(const ChatLine& line, const RowContext& context) {
    if (context.conversation->isSelf() || !context.sources || !context.friendColours) return context.theme->scheme.primary;
    return context.sources->friendColour(line.fromUserId).value_or(context.theme->scheme.primary);
}

// The sender's name over a line; in a group a tap on it opens the member.
RowBlock authorBlock(const ChatLine& line, const QString& author, const RowContext& context, double width) {
    RowBlock block = wordsBlock(author, rowFont(context, context.theme->text.labelLarge.withWeight(700)), authorColour(line, context), width, 1);
    if (context.conversation->groupId() <= 0 || line.fromMe || line.fromUserId < 1 || !context.openMember) return block;
    // The old place function is copied out before block.place is replaced, so the new one can draw
    // the name first and then add its touch area.
    const auto place = block.place;
    const double nameWidth = block.size.width();
    block.place = [=](RowLayout& layout, const QRectF& box) {
        place(layout, box);
        // The area is as wide as the measured name, not the box, so a tap on the empty space
        // beside a short name does not open the member.
        layout.hits.push_back(HitArea{QRectF(box.topLeft(), QSizeF(nameWidth, box.height())), RowAction::openMember, line.id, {}});
    };
    return block;
}

RowBlock markBlock(const QString& icon, const QString& label, const RowContext& context, const QColor& ink, double width) {
    return iconWordsBlock(icon, 14, label, rowFont(context, context.theme->text.labelSmall.withWeight(700)), ink, width);
}

// The quote of the line a reply answers: a bar in the accent, the heading and up to three lines.
RowBlock quoteBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    const ChatReply& reply = *line.replyTo;
    const ColorScheme& scheme = context.theme->scheme;
    const Conversation& chat = *context.conversation;
    // May be null when the original line is not found. The heading and accent then use their
    // fallbacks, while the preview comes from the reply itself and still shows.
    const ChatLine* quoted = context.sources ? context.sources->original(reply, context.near) : nullptr;
    QString heading;
    QColor background = scheme.surfaceContainerHighest.value_or(scheme.surface);
    QColor accent = scheme.outline;
    if (reply.fromMe) {
        heading = QStringLiteral("You");
        background = context.look.mine(*context.theme);
        accent = context.look.ownColour;
    } else if (chat.groupId() > 0) {
        // Without the quoted line the group member is unknown, so the heading stays empty and its
        // row is left out, with the outline colour as accent.
        heading = quoted && context.sources ? context.sources->authorOf(*quoted) : QString();
        if (!heading.isEmpty() && quoted && context.sources && context.friendColours) {
            accent = context.sources->friendColour(quoted->fromUserId).value_or(scheme.outline);
            background = veltoTint(*context.theme, accent, 0.35);
        }
    } else {
        const bool own = chat.isSelf() || chat.isHere();
        heading = own ? (quoted && context.sources ? context.sources->authorOf(*quoted) : QStringLiteral("Another device")) : context.chatName;
        background = VeltoChatLook::theirsPlain(*context.theme);
        accent = context.look.theirColour.value_or(scheme.outline);
    }
    const QString preview = reply.preview().isEmpty() ? QStringLiteral("Message") : reply.preview();
    RowColumn column;
    // The 19 taken off is 11 on the left, which clears the bar, and 8 on the right. The place
    // function below uses the same numbers.
    if (!heading.isEmpty()) column.add(wordsBlock(heading, rowFont(context, context.theme->text.labelSmall.withWeight(700)), ink, width - 19, 1));
    column.add(wordsBlock(preview, rowFont(context, context.theme->text.bodySmall), ink, width - 19, 3));
    const RowBlock words = column.asBlock();
    // Shrinks to the words but not beyond the room given: words 100 wide and 30 high make a frame
    // of 119 by 42, the 12 being 6 above and 6 below.
    const QSizeF size(std::min(width, words.size.width() + 19), words.size.height() + 12);
    return RowBlock{size, 0, true, [=](RowLayout& layout, const QRectF& box) {
                        RowPiece frame = boxPiece(box, background, 8);
                        frame.border = line_colours::withAlpha(accent, 0.5);
                        frame.borderWidth = 1;
                        layout.pieces.push_back(frame);
                        layout.pieces.push_back(boxPiece(QRectF(box.left(), box.top(), 3, box.height()), accent, 1.5));
                        words.place(layout, QRectF(box.left() + 11, box.top() + 6, box.width() - 19, words.size.height()));
                        layout.hits.push_back(HitArea{box, RowAction::quote, line.id, {}});
                    }};
}

// The lines of the album the row's line heads (members hidden from me left out), or the line
// alone when it has a file.
std::vector<const ChatLine*> albumLinesOf(const ChatLine& line, const RowContext& context) {
    std::vector<const ChatLine*> lines;
    const std::vector<ChatLine> album = context.albums ? context.albums->of(line) : std::vector<ChatLine>{};
    if (album.empty()) {
        if (line.attachment) lines.push_back(&line);
        return lines;
    }
    lines.push_back(&line);
    // Starts at 1 because the row's own line was already added as the head. Members are looked up
    // again by id, since pointers into the local album would dangle after the return. A member
    // that cannot be found is left out.
    for (size_t i = 1; i < album.size(); ++i) {
        const ChatLine* member = context.sources ? context.sources->lineById(album[i].id, context.near) : nullptr;
        if (!member || (member->hidden && !member->fromMe && !member->extras().revealedAt)) continue;
        lines.push_back(member);
    }
    return lines;
}

// Chooses what stands in the place of the line's words, and the first case that fits wins: the
// cards come before the locked text, and that before plain words. Returns nothing when the line's
// content speaks for itself.
std::optional<RowBlock> wordsOfLine(const ChatLine& line, const std::vector<const ChatLine*>& album, const RowContext& context,
                                    const QColor& ink, double width) {
    if (line.extras().groupInvite >= 1) return inviteCardBlock(line, context, ink, width);
    if (line.extras().deleteRequestId >= 1) return deleteRequestCardBlock(line, context, ink, width);
    const Conversation& chat = *context.conversation;
    // A location request gets its card just in a chat with one other person. In a group, the self
    // chat or a here chat it goes on to the cases below.
    if (LocationRequest::isRequest(line) && chat.groupId() < 1 && !chat.isSelf() && !chat.isHere())
        return locationRequestCardBlock(line, context, ink, width);
    if (!line.hidden && context.sources) {
        if (QWidget* card = context.sources->cardOf(line)) return widgetBlock(card, width);
    }
    if (line.text == bubble_words::lockedText) {
        const bool looking = context.state && context.state->lookingForKeys;
        RowColumn locked;
        // The first three UTF-16 units of the locked text are cut off, and the rest stands beside
        // a drawn lock icon.
        locked.add(iconWordsBlock(looking ? QStringLiteral("lock_open") : QStringLiteral("lock"), 28, line.text.mid(3),
                                  rowFont(context, context.theme->text.bodyLarge), ink, width));
        locked.add(wordsBlock(looking ? QStringLiteral("Looking\u2026") : QStringLiteral("Tap the lock to restore."),
                              rowFont(context, context.theme->text.bodySmall), context.theme->scheme.primary, width));
        RowBlock block = locked.asBlock();
        const auto place = block.place;
        block.place = [=](RowLayout& layout, const QRectF& box) {
            place(layout, box);
            // Matches the 28 by 28 icon in the block's top left corner, so a tap on the words
            // beside it is left to the bubble.
            layout.hits.push_back(HitArea{QRectF(box.topLeft(), QSizeF(28, 28)), RowAction::lookForKeys, line.id, {}});
        };
        return block;
    }
    // The words of an album of two or more are gathered by bubbleColumn under the pictures, so
    // showing the head's words here would repeat them.
    if (album.size() >= 2) return std::nullopt;
    // However long a line came to be, its bubble shows what the composer could have sent.
    const QString kept = received_bounds::bounded(line.text, received_bounds::textLimit);
    // The trimmed copy serves the tests for emptiness and for a call recording. What is drawn is
    // the bounded text with its outer spaces kept.
    const QString text = kept.trimmed();
    const bool recording = line.attachment && line.attachment->isCallRecording() && text.startsWith(QLatin1String("Call recording"));
    const bool bare = !line.audio && !line.attachment && !line.location;
    if (!text.isEmpty() && !recording) {
        const QString shown = VeltoChat::hooks.emojiColour ? VeltoChat::hooks.emojiColour(kept) : kept;
        const TextStyle& style = bare ? context.theme->text.bodyLarge : context.theme->text.bodyMedium;
        // The ranges are worked out on the text as shown, after the emoji hook has run. Ranges
        // taken from the earlier text could point at the wrong characters if the hook changed its
        // length.
        const auto marks = matchesTerms(line, context.terms) ? bubble_words::markedRanges(shown, context.terms) : std::vector<bubble_words::Mark>{};
        return wordsBlock(shown, rowFont(context, style), ink, width, 0, marks);
    }
    // A line with neither words nor content would leave an empty bubble, so it gets a description
    // in italics. A ping is left out because marksOf has already labelled it.
    if (bare && !line.ping) {
        const QString words = VeltoChat::wordsFor(line).isEmpty() ? QStringLiteral("Message") : VeltoChat::wordsFor(line);
        QFont font = rowFont(context, context.theme->text.bodyLarge);
        font.setItalic(true);
        return wordsBlock(words, font, ink, width);
    }
    return std::nullopt;
}

// Starts the bubble's column with what stands above the content: name, audience, guarantee and
// poke marks. bubbleColumn goes on filling the column returned here, so their order is the order
// on screen.
RowColumn marksOf(const ChatLine& line, const QString& author, const RowEntry& row, const RowContext& context,
                  const BubbleInk& ink, double width) {
    RowColumn column;
    // The name stands over the first line of a run, and the lines that follow do without it.
    if (!author.isEmpty() && row.first) {
        column.add(authorBlock(line, author, context, width));
        column.gap(2);
    }
    if (context.conversation->groupId() > 0 && context.sources) {
        RowSources& sources = *context.sources;
        const QString audience = bubble_words::groupAudienceLabel(line, context.me, [&sources](qint64 userId) { return sources.memberName(userId); });
        if (!audience.isEmpty()) {
            column.add(markBlock(line.extras().audience == QLatin1String("staff") ? QStringLiteral("shield") : QStringLiteral("lock"),
                                 audience, context, ink.words, width));
            column.gap(2);
        }
    }
    // A hidden line from someone else gets here once it has been revealed, as layoutBubble sends
    // unopened ones to unopenedFace. That is why the label can say opened.
    if (line.hidden) {
        column.add(markBlock(QStringLiteral("lock"), line.fromMe ? QStringLiteral("Guarantee read") : QStringLiteral("Guarantee read · opened"),
                             context, ink.words, width));
        column.gap(2);
    }
    if (line.ping) {
        column.add(markBlock(QStringLiteral("touch_app"), line.text.isEmpty() ? QStringLiteral("poke") : QStringLiteral("Poke"), context,
                             ink.words, width));
        column.gap(2);
        const Conversation& chat = *context.conversation;
        // Poking back needs one real person on the other side, hence the user id of at least 1
        // besides the tests for group, self and here chats.
        const bool friendChat = chat.groupId() <= 0 && !chat.isSelf() && !chat.isHere() && chat.userId() >= 1;
        if (!line.fromMe && friendChat) {
            const ColorScheme& scheme = context.theme->scheme;
            column.add(buttonBlock(QStringLiteral("Poke back"), QStringLiteral("touch_app"), rowFont(context, context.theme->text.labelLarge),
                                   scheme.onSecondaryContainer.value_or(scheme.onSecondary),
                                   scheme.secondaryContainer.value_or(scheme.secondary), HitArea{{}, RowAction::pokeBack, line.id, {}}));
            column.gap(4);
        }
    }
    return column;
}

// The note of a line that waits to go, with what the member may do about it: change it and
// send it now while it waits for its time, call it off while the service holds it.
RowBlock delayedNoteBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    const QFont small = rowFont(context, context.theme->text.bodySmall);
    const QString icon = line.extras().held ? QStringLiteral("hourglass_empty") : QStringLiteral("schedule_send");
    RowBlock note = iconWordsBlock(icon, 14, bubble_words::delayedNote(line), small, ink, width);
    // Without a scheduled id of at least 1 there is nothing the buttons could act on, so the note
    // stands alone.
    const bool waiting = line.fromMe && line.extras().scheduledId >= 1;
    if (!waiting) return note;
    std::vector<RowBlock> items;
    const QFont label = rowFont(context, context.theme->text.labelLarge);
    // Changing or sending early applies while the line waits for a set time. A held line skips
    // both and keeps just Cancel.
    if (!line.extras().held && line.extras().sendAt) {
        items.push_back(buttonBlock(QStringLiteral("Edit"), {}, label, ink, std::nullopt, HitArea{{}, RowAction::editDelayed, line.id, {}}));
        items.push_back(buttonBlock(QStringLiteral("Send now"), {}, label, ink, std::nullopt, HitArea{{}, RowAction::sendDelayedNow, line.id, {}}));
    }
    items.push_back(buttonBlock(QStringLiteral("Cancel"), {}, label, ink, std::nullopt, HitArea{{}, RowAction::cancelDelayed, line.id, {}}));
    RowColumn column;
    column.add(note);
    column.gap(2);
    column.add(flowBlock(std::move(items), 6, width));
    return column.asBlock();
}

// Builds the bubble's last row: pin, time left, status or time, then the ticks. Each part appears
// when its condition holds, except the status, which has a value in all three of its cases.
RowBlock footBlock(const ChatLine& line, const RowContext& context, const BubbleInk& ink) {
    const QFont small = rowFont(context, context.theme->text.labelSmall);
    std::vector<RowBlock> items;
    if (line.pinned) items.push_back(RowBlock{QSizeF(12, 14), 0, false, [=](RowLayout& layout, const QRectF& box) {
                                                  layout.pieces.push_back(iconPiece(QRectF(box.left(), box.top() + 1, 12, 12),
                                                                                    QStringLiteral("push_pin"), context.theme->scheme.primary));
                                              }});
    if (line.extras().expiresAt) {
        const QString left = bubble_words::selfDestructLeft(*line.extras().expiresAt, context.now);
        items.push_back(iconWordsBlock(QStringLiteral("local_fire_department"), 12, left, small, ink.faded, 80, flameRed));
    }
    const bool failed = line.fromMe && line.status == ChatStatus::failed;
    // A failure takes the place of the time, and so does the reason a line is held up while it is
    // still sending. Otherwise the time stands here, with a word before it when the line was
    // edited.
    if (failed) {
        items.push_back(iconWordsBlock(QStringLiteral("error"), 12, bubble_words::notSent(line.extras().heldDetail), small, ink.words, 260));
    } else if (line.fromMe && line.status == ChatStatus::sending && !line.extras().heldDetail.isEmpty()) {
        items.push_back(wordsBlock(line.extras().heldDetail, small, ink.words, 260));
    } else {
        const bool edited = context.sources && context.sources->isEdited(line);
        const QString status = edited ? QStringLiteral("edited · ") + velto_when::chatWhen(line.at) : velto_when::chatWhen(line.at);
        items.push_back(wordsBlock(status, small, ink.faded, 200, 1));
    }
    // Ticks belong to own lines that have not failed, since a failed one already shows its error
    // icon.
    if (line.fromMe && !failed && line.serverId >= 0) {
        const int ticks = bubble_words::tickCount(line);
        const QColor colour = ticks == 3 ? context.theme->scheme.primary : ink.faded;
        const QString icon = line.status == ChatStatus::scheduled ? QStringLiteral("schedule_send") : QStringLiteral("schedule");
        // The checks overlap, each 5 to the right of the one before: three take 2 * 5 + 12 = 22,
        // one takes 12. With no tick the width is 12 as well, for the single clock icon.
        const double tickWidth = ticks > 0 ? (ticks - 1) * 5 + 12 : 12;
        items.push_back(RowBlock{QSizeF(tickWidth, 14), 0, false, [=](RowLayout& layout, const QRectF& box) {
                                     if (ticks == 0) {
                                         layout.pieces.push_back(iconPiece(QRectF(box.left(), box.top() + 1, 12, 12), icon, colour));
                                         return;
                                     }
                                     for (int i = 0; i < ticks; ++i) {
                                         layout.pieces.push_back(iconPiece(QRectF(box.left() + i * 5, box.top() + 1, 12, 12),
                                                                           QStringLiteral("check"), colour));
                                     }
                                 }});
    }
    // The width is not the bubble's: the items are short, with at most 260 asked for the longest,
    // so 1000 leaves room for them in one row.
    return flowBlock(std::move(items), 4, 1000);
}

// The parts of the bubble's column in their order.
RowColumn bubbleColumn(const ChatLine& line, const RowEntry& row, const RowContext& context, const BubbleInk& ink, double width) {
    const QString author = authorLabel(line, context);
    RowColumn column = marksOf(line, author, row, context, ink, width);
    if (line.replyTo) {
        column.add(quoteBlock(line, context, ink.words, width));
        column.gap(8);
    }
    if (const auto mark = bubble_words::attachmentMark(line)) {
        column.add(markBlock(mark->icon, mark->label, context, ink.words, width));
        column.gap(2);
    }
    // Withheld media empties the album and skips the content block below, but the words still
    // show. As the album is then shorter than two, wordsOfLine does not suppress the head's text.
    const bool withheld = context.state && context.state->holds && context.state->holds->withholdsMedia(line);
    const std::vector<const ChatLine*> album = withheld ? std::vector<const ChatLine*>{} : albumLinesOf(line, context);
    const bool grid = isGridAlbum(album);
    // A grid draws all the album's members at once. Any other album shows the head's content here
    // and the remaining members further down, below the words.
    if (grid) {
        column.add(albumGridBlock(album, context, ink.words, width));
        column.gap(4);
    } else if (const auto content = withheld ? std::nullopt : contentBlock(line, context, ink.words, width)) {
        column.add(*content);
        column.gap(4);
    }
    if (const auto words = wordsOfLine(line, album, context, ink.words, width)) column.add(*words);
    // A recording card shows the words and their progress itself.
    const bool recordingCard = asRecordingCard(context, line);
    if (const auto transcript = recordingCard ? std::nullopt : transcriptWordsBlock(line, context, ink.words, width)) {
        column.gap(4);
        column.add(*transcript);
    }
    if (context.sources) {
        for (QWidget* decoration : context.sources->decorationsOf(line)) {
            column.gap(4);
            column.add(widgetBlock(decoration, width));
        }
    }
    if (!grid) {
        // The head at index 0 was drawn above by contentBlock, so the members start at 1.
        for (size_t i = 1; i < album.size(); ++i) {
            if (const auto member = contentBlock(*album[i], context, ink.words, width)) {
                column.gap(4);
                column.add(*member);
            }
        }
    }
    if (const auto status = recordingCard ? std::nullopt : transcriptStatusBlock(line, context, ink.words, width)) {
        column.gap(4);
        column.add(*status);
    }
    if (album.size() >= 2) {
        const QString words = bubble_words::albumWords(album);
        if (!words.isEmpty()) {
            column.gap(16);
            column.add(wordsBlock(words, rowFont(context, context.theme->text.bodyMedium), ink.words, width, 0,
                                  bubble_words::markedRanges(words, context.terms)));
        }
    }
    // Covers a line that was sent but is still held up on its way. While it is sending, footBlock
    // shows the same detail in the foot instead, so the two do not appear together.
    if (line.fromMe && line.status == ChatStatus::sent && !line.readAt && !line.extras().heldDetail.isEmpty()) {
        column.gap(4);
        column.add(iconWordsBlock(QStringLiteral("hourglass_empty"), 14, line.extras().heldDetail,
                                  rowFont(context, context.theme->text.bodySmall), ink.words, width));
    }
    if (line.status == ChatStatus::scheduled) {
        column.gap(4);
        column.add(delayedNoteBlock(line, context, ink.words, width));
    }
    column.gap(2);
    RowBlock foot = footBlock(line, context, ink);
    // The foot takes the column's full width so that it can sit at the right edge. Its measured
    // width is saved beforehand: in a box 200 wide, a foot of 70 starts 130 from the left.
    foot.stretch = true;
    const auto place = foot.place;
    const double footWidth = foot.size.width();
    foot.place = [=](RowLayout& layout, const QRectF& box) {
        place(layout, QRectF(box.right() - footWidth, box.top(), footWidth, box.height()));
    };
    column.add(foot);
    return column;
}

// The face of a hidden line that has not been opened. It shows the sender, a lock or spinner and
// the time, and leaves out the words, the quote and any attachment, so nothing is given away
// before the tap.
RowColumn unopenedFace(const ChatLine& line, const RowEntry& row, const RowContext& context, const BubbleInk& ink, double width) {
    RowColumn column;
    const QString author = authorLabel(line, context);
    if (!author.isEmpty() && row.first) column.add(authorBlock(line, author, context, width));
    // layoutBubble adds no height around this face as it does for a normal bubble, so the column's
    // own gaps make the space above and below.
    column.gap(12);
    const bool revealing = context.state && context.state->revealing.contains(line.id);
    RowBlock face = revealing ? spinnerBlock(20, ink.words)
                              : iconWordsBlock(QStringLiteral("lock"), 18, QStringLiteral("Tap to read"),
                                               rowFont(context, context.theme->text.titleSmall.withWeight(700)), ink.words, width);
    // The spinner or label keeps its measured size and is centred in the stretched box. Both
    // values are copied first because face.place is replaced below.
    const auto placeFace = face.place;
    const QSizeF faceSize = face.size;
    face.stretch = true;
    face.place = [=](RowLayout& layout, const QRectF& box) {
        placeFace(layout, QRectF(box.center().x() - faceSize.width() / 2, box.top(), faceSize.width(), faceSize.height()));
    };
    column.add(face);
    column.gap(8);
    RowBlock time = wordsBlock(velto_when::chatWhen(line.at), rowFont(context, context.theme->text.labelSmall), ink.faded, width, 1, {},
                               Qt::AlignRight);
    column.add(time);
    column.gap(12);
    // Draws nothing and has no size; it closes the column so that the last gap, too, is followed
    // by a block.
    column.add(RowBlock{QSizeF(0, 0), 0, false, [](RowLayout&, const QRectF&) {}});
    return column;
}

}  // namespace

}  // namespace velto

namespace velto {

namespace {

// Makes one chip for each emoji summed up from the line's reactions and lets them flow within the
// width. A line whose server id is still 0 gets chips that carry no hint to tap.
RowBlock reactionChips(const ChatLine& line, const RowContext& context, double width) {
    std::vector<RowBlock> chips;
    QSet<QString> shown;
    for (const auto& sum : bubble_words::reactionSums(line.reactions, context.me)) {
        const std::optional<double> rise = context.motion ? context.motion->rise(line.id, sum.emoji, int(sum.count)) : std::nullopt;
        chips.push_back(reactionChipBlock(line.id, sum, context, line.serverId != 0, rise));
        shown.insert(sum.emoji);
    }
    // Called once after the loop, when the set is complete; a call inside it would hand over a
    // part of the chips as if it were all of them.
    if (context.motion) context.motion->keepChips(line.id, shown);
    return flowBlock(std::move(chips), 6, width);
}

// A member's picture, painted from the member pictures; their initial on their colour without one.
void placeSenderPicture(RowLayout& layout, const ChatLine& line, const RowContext& context, const QPointF& at) {
    RowPiece picture;
    picture.kind = RowPiece::Kind::member;
    picture.rect = QRectF(at, QSizeF(32, 32));
    picture.fill = authorColour(line, context);
    picture.text = context.sources ? context.sources->authorOf(line) : QString();
    picture.font = rowFont(context, TextStyle(14, 700));
    picture.userId = line.fromUserId;
    layout.pieces.push_back(picture);
    const QRectF circle = picture.rect;
    if (line.fromUserId >= 1 && context.openMember) layout.hits.push_back(HitArea{circle, RowAction::openMember, line.id, {}});
}

// Where a bubble's pieces and touch areas start in its row's lists: its face and its tap, or
// what lies under the bubble.
struct BubbleParts {
    size_t piece = 0;
    size_t hit = 0;
};

// Draws an easing bubble at the height it has come to: its face that tall, what lies inside cut
// at the face's bottom while it grows, and the chips under it moved with it.
void showHeight(RowLayout& layout, const BubbleMotion::Height& shown) {
    RowLayout::Easing& easing = *layout.easing;
    RowPiece& box = layout.pieces[easing.face];
    box.rect.setHeight(shown.bubble);
    layout.hits[easing.faceHit].rect = box.rect;
    // Negative while the bubble is still shorter than its final height, which is when its contents
    // would stick out. At zero or above the clip is taken off again.
    const double moved = shown.bubble - easing.bubble;
    const std::optional<QRectF> clip = moved < 0 ? std::optional<QRectF>(box.rect) : std::nullopt;
    for (size_t piece = easing.face + 1; piece < easing.under; ++piece) layout.pieces[piece].clip = clip;
    // The pieces below were already shifted by the last step, so just the difference is applied.
    // For a final height of 100, showing 60 moves them by -40; showing 80 next gives -20 - (-40),
    // so they go down by 20.
    const double by = moved - easing.moved;
    for (size_t piece = easing.under; piece < layout.pieces.size(); ++piece) layout.pieces[piece].rect.translate(0, by);
    for (size_t hit = easing.underHit; hit < layout.hits.size(); ++hit) layout.hits[hit].rect.translate(0, by);
    easing.moved = moved;
    layout.height = shown.row;
    // Must stay last, because the easing reference points into the optional that is emptied here.
    // At the final heights the row needs no more steps.
    if (shown.row == easing.row && shown.bubble == easing.bubble) layout.easing.reset();
}

// Asks the motion for the height to show now and, if it differs from the final one, stores what
// later steps need. The layout must be complete up to the chips, as the indices and the final
// height are taken from it.
void easeHeight(RowLayout& layout, const QString& lineId, BubbleMotion& motion, int width, const BubbleParts& face,
                const BubbleParts& under, bool picking) {
    const double bubble = layout.pieces[face.piece].rect.height();
    const BubbleMotion::Height shown = motion.height(lineId, width, {bubble, layout.height});
    if (shown.row == layout.height && shown.bubble == bubble) return;
    // While picking, layoutBubble replaces all touch areas with one, so the stored hit indices no
    // longer fit. The last value therefore marks the row as one that cannot be stepped in place.
    layout.easing = RowLayout::Easing{lineId, width, face.piece, face.hit, under.piece, under.hit, bubble, layout.height, 0, !picking};
    showHeight(layout, shown);
}

// Corner radii of the bubble: the tail side of a run's later lines is tighter.
std::array<double, 4> cornersOf(bool mine, bool first) {
    // The order is top left, top right, bottom right, bottom left. A later own line gives 16, 4,
    // 4, 16, and the first line of someone else's run gives 16, 16, 16, 4.
    const double topLeft = mine || first ? 16 : 4;
    const double topRight = mine && !first ? 4 : 16;
    const double bottomRight = mine ? 4 : 16;
    const double bottomLeft = mine ? 16 : 4;
    return {topLeft, topRight, bottomRight, bottomLeft};
}

}  // namespace

// A chip has its count above the emoji, but a single reaction shows the emoji alone. The rise,
// when given, runs from 0 to 1 and draws a second copy of the count floating up from the chip.
RowBlock reactionChipBlock(const QString& lineId, const bubble_words::ReactionSum& sum, const RowContext& context, bool tappable,
                           std::optional<double> rise) {
    constexpr double riseBy = 30;
    const ColorScheme& scheme = context.theme->scheme;
    const QFont countFont = rowFont(context, context.theme->text.labelSmall.withWeight(800));
    const QFont emojiFont = rowFont(context, context.theme->text.bodyMedium);
    const QString count = QString::number(sum.count);
    const bool counted = sum.count >= 2;
    const QFontMetricsF countMetrics(countFont);
    const QFontMetricsF emojiMetrics(emojiFont);
    // The wider of the two rows decides, rounded up, plus 16 for the sides: an emoji 18.2 wide
    // over a count 9 wide gives 19 + 16 = 35.
    const double width = std::ceil(std::max(emojiMetrics.horizontalAdvance(sum.emoji), counted ? countMetrics.horizontalAdvance(count) : 0.0)) + 16;
    const double countHeight = counted ? std::ceil(countMetrics.height()) : 0;
    const double height = std::ceil(emojiMetrics.height()) + countHeight + 4;
    const QColor fill = sum.mine ? scheme.primaryContainer.value_or(scheme.primary) : scheme.surfaceContainerHigh.value_or(scheme.surface);
    const QColor ink = sum.mine ? scheme.primary : context.theme->mutedText();
    // The rectangle stays empty here because the chip has no position yet; the place function
    // fills it in on a copy.
    HitArea hit{{}, RowAction::reaction, lineId, sum.emoji};
    hit.label = sum.emoji + QLatin1Char(' ') + count;
    if (tappable) hit.hint = QStringLiteral("Tap to give one more");
    // The capture copies the whole context although it is a reference here, so the block may
    // outlive the caller's variable. The theme it points to must still exist when the block is
    // placed.
    return RowBlock{QSizeF(width, height), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        RowPiece chip = boxPiece(box, fill, 12);
                        if (sum.mine) {
                            chip.border = scheme.primary;
                            chip.borderWidth = 1.5;
                        }
                        layout.pieces.push_back(chip);
                        double y = box.top() + 2;
                        if (counted) {
                            RowPiece number = wordsPiece(QRectF(box.left(), y, box.width(), countHeight), count, countFont, ink, 1);
                            number.align = Qt::AlignCenter;
                            layout.pieces.push_back(number);
                            y += countHeight;
                        }
                        RowPiece emoji = wordsPiece(QRectF(box.left(), y, box.width(), box.bottom() - 2 - y), sum.emoji, emojiFont,
                                                    scheme.onSurface, 1);
                        emoji.align = Qt::AlignCenter;
                        layout.pieces.push_back(emoji);
                        if (rise && counted) {
                            // Clamped so that a value out of range can't give a negative opacity.
                            // From start to end the number's box grows from 20 to 30 high, its
                            // centre goes from 6 to 36 above the chip, and it fades from full to
                            // nothing.
                            const double t = std::clamp(*rise, 0.0, 1.0);
                            const QFont risen = rowFont(context, context.theme->text.labelSmall.withWeight(800).withSize(14 * (1 + 0.5 * t)));
                            const QSizeF size(std::max(40.0, box.width()) * (1 + 0.5 * t), 20 * (1 + 0.5 * t));
                            const QPointF centre(box.center().x(), box.top() - 6 - riseBy * t);
                            RowPiece rising = wordsPiece(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), count,
                                                         risen, scheme.primary, 1);
                            rising.align = Qt::AlignCenter;
                            rising.opacity = 1 - t;
                            layout.pieces.push_back(rising);
                        }
                        HitArea area = hit;
                        area.rect = box;
                        layout.hits.push_back(area);
                    }};
}

// Moves an easing row to its present height without laying it out again. False tells the caller
// that this was not possible: nothing is easing, the row is being picked from, or something
// besides the height is moving.
bool stepBubbleHeight(RowLayout& layout, BubbleMotion& motion) {
    if (!layout.easing || !layout.easing->inPlace || !motion.onlyHeightMoves(layout.easing->lineId)) return false;
    const RowLayout::Easing& easing = *layout.easing;
    showHeight(layout, motion.height(easing.lineId, easing.width, {easing.bubble, easing.row}));
    // What was painted shows the former height, so it is dropped.
    layout.painted.reset();
    return true;
}

// Lays out the whole row: widths and column first, then the pieces from back to front, then the
// easing. It expects empty lists in the layout, because a selected row's background has to be the
// first piece.
void layoutBubble(RowLayout& layout, const RowEntry& row, const RowContext& context, int width) {
    const ChatLine& line = *row.line;
    const bool mine = line.fromMe;
    const bool group = context.conversation->groupId() > 0;
    const bool picture = group && !mine && row.first;
    // The room is kept on every line of a group member's run, though the picture stands at the
    // first, so that the bubbles line up.
    const bool room = group && !mine;
    const double picking = context.state && context.state->picked ? 36 : 0;
    const double lead = sideMargin + picking + (room ? pictureRoom : 0);
    // In a row 400 wide, a group member's line has a lead of 8 + 40 = 48, which leaves 344. The
    // floor of 120 keeps a very narrow row from giving a tiny or negative width.
    const double available = std::max(120.0, width - lead - sideMargin);
    const double maxWidth = std::min(available, bubbleMaxWidth(line, context.windowWidth > 0 ? context.windowWidth : width));
    const bool unopened = line.hidden && !mine && !line.extras().revealedAt;
    const BubbleInk ink = inkOf(line, context);

    // The widths taken off match the insets used when the column is placed: 4 on each side for an
    // unopened face, 12 for a normal bubble. If one changes, the other must too.
    const RowColumn column = unopened ? unopenedFace(line, row, context, ink, maxWidth - 8)
                                      : bubbleColumn(line, row, context, ink, maxWidth - 24);
    const QSizeF inner = column.size();
    double bubbleWidth = std::min(maxWidth, inner.width() + 24);
    if (unopened) bubbleWidth = std::min(maxWidth, std::max(unopenedMinWidth, bubbleWidth));
    const double top = row.first ? 8 : 1;
    const double bubbleHeight = inner.height() + (unopened ? 0 : 16);
    // Own bubbles keep to the right edge and do not shift while picking. Their width was already
    // limited by the picking room, which keeps a wide one clear of the mark on the left.
    const double left = mine ? width - sideMargin - bubbleWidth : lead;
    const QRectF bubble(left, top, bubbleWidth, bubbleHeight);

    if (context.state && context.state->picked) {
        const bool selected = context.state->picked->contains(line.id);
        const ColorScheme& scheme = context.theme->scheme;
        // Goes in first so that it lies behind everything else. Its height is 0 for now, as the
        // row's height is not known until the end.
        if (selected) layout.pieces.push_back(boxPiece(QRectF(0, 0, width, 0), line_colours::withAlpha(scheme.primary, 0.18), 0));
        layout.pieces.push_back(iconPiece(QRectF(sideMargin, top + 4, 24, 24),
                                          selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                          selected ? scheme.primary : scheme.outline));
    }
    if (picture) placeSenderPicture(layout, line, context, QPointF(sideMargin + picking, top));

    RowPiece face = boxPiece(bubble, context.motion ? context.motion->face(line.id, ink.face) : ink.face, 16);
    face.radii = cornersOf(mine, row.first);
    const bool searched = !context.terms.isEmpty() && matchesTerms(line, context.terms);
    const bool highlighted = context.state && context.state->highlighted == line.id;
    // A search match goes before a highlight when a line is both.
    const std::optional<QColor> wanted = searched      ? std::optional<QColor>(searchAmber)
                                         : highlighted ? std::optional<QColor>(context.theme->scheme.primary)
                                                       : std::nullopt;
    // Without motion the frame is either fully there or absent. With it, the strength can lie
    // between, so a frame can still be fading after it is no longer wanted.
    const BubbleMotion::Frame frame =
        context.motion ? context.motion->frame(line.id, wanted) : BubbleMotion::Frame{wanted.value_or(QColor()), wanted ? 1.0 : 0.0};
    const QColor plainShadow = veltoShadow(*context.theme, 30 / 255.0);
    face.shadow = plainShadow;
    if (frame.strength > 0) {
        face.border = line_colours::withAlpha(frame.colour, frame.colour.alphaF() * frame.strength);
        face.borderWidth = 2.5;
        // The search's amber shadow comes and goes with its frame.
        if (frame.colour.rgba() == searchAmber.rgba())
            face.shadow = line_colours::mix(plainShadow, line_colours::withAlpha(searchAmber, 0.33), frame.strength);
    }
    // Taken before the face and its tap are added, so these sizes are the indices the two will
    // have. Another piece or area added in between would make the easing stretch the wrong one.
    const BubbleParts parts{layout.pieces.size(), layout.hits.size()};
    layout.pieces.push_back(face);
    layout.hits.push_back(HitArea{bubble, context.state && context.state->picked ? RowAction::pick : RowAction::tap, line.id, {}});
    column.place(layout, unopened ? bubble.adjusted(4, 0, -4, 0) : bubble.adjusted(12, 8, -12, -8));
    // Everything from here on lies under the bubble and moves with its bottom edge; the pieces
    // between the face and this point are the ones clipped.
    const BubbleParts under{layout.pieces.size(), layout.hits.size()};

    double bottom = bubble.bottom();
    const bool grid = !unopened && isGridAlbum(albumLinesOf(line, context));
    if (!line.reactions.isEmpty() && !grid) {
        const RowBlock chips = reactionChips(line, context, available);
        // The chips keep to the bubble's side: they end at the right margin for own lines and
        // start at the lead for others.
        const double x = mine ? width - sideMargin - chips.size.width() : lead;
        chips.place(layout, QRectF(x, bottom + 4, chips.size.width(), chips.size.height()));
        bottom += 4 + chips.size.height();
    }
    // Rounded up so that the last fraction is not cut off. A first line with 40 of content has a
    // bubble of 56 from 8 to 64, so the row is 65 high; chips 30 high make it 99.
    layout.height = int(std::ceil(bottom + 1));
    // Has to come after the chips, which it moves, and before the touch areas are replaced below,
    // since it changes the bubble's own area by index.
    if (context.motion) easeHeight(layout, line.id, *context.motion, width, parts, under, context.state && context.state->picked);
    if (!layout.pieces.empty() && context.state && context.state->picked && context.state->picked->contains(line.id)) {
        // The selection's background gets its height after the easing, so it covers the row as
        // shown now and not at its final height.
        layout.pieces.front().rect.setHeight(layout.height);
    }
    if (context.state && context.state->picked) {
        // While picking, a tap anywhere on the row picks or drops the line.
        layout.hits = {HitArea{QRectF(0, 0, width, layout.height), RowAction::pick, line.id, {}}};
    }
}

}  // namespace velto
