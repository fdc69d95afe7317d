// The location card and the two answer cards of a bubble.
#include "chat_ui/src/lines/content_layout.h"

#include "chat_ui/src/lines/line_colours.h"
#include "chat_ui/src/lines/location_request.h"
#include "toolkit/src/fixed_roles.h"

#include "words/src/distance_words.h"
#include "words/src/speed_words.h"
#include "words/src/velto_when.h"

#include <QPointer>
#include <QWidget>

namespace velto {

namespace {

// A constant, not a theme colour, so the LIVE pill looks the same in every theme.
const QColor liveRed(0xD3, 0x2F, 0x2F);

// Works in two steps: the size is fixed here, the pieces are made when the block is placed.
// Whatever decides the height must therefore be settled before the block is returned.
RowBlock mapBand(const ChatLine& line, const ChatLocation& place, const RowContext& context, const QColor& ink, double width) {
    const bool live = !place.withheld && place.isLive(context.now);
    // The line's map is not even asked for while the place is withheld. The QPointer turns null if
    // the widget is destroyed before the block is placed; the band then shows the icon, centred in
    // the height already reserved for the map.
    const QPointer<QWidget> map = !place.withheld && context.sources ? context.sources->mapOf(line) : nullptr;
    const double height = place.withheld ? 130 : map ? 120 : 72;
    const QFont small = rowFont(context, context.theme->text.bodySmall);
    // Captures by value, so the block holds its own copies of the line, the place and the context
    // and may outlive this call's arguments. Pointers inside the context are copied as pointers
    // only.
    return RowBlock{QSizeF(width, height), 0, true, [=](RowLayout& layout, const QRectF& box) {
                        RowPiece band = boxPiece(box, line_colours::withAlpha(ink, 0.08), 0);
                        // The 16 matches the corner radius of the frame that locationCardBlock()
                        // draws around the card; change both together.
                        band.radii = {16, 16, 0, 0};
                        layout.pieces.push_back(band);
                        if (place.withheld) {
                            layout.pieces.push_back(iconPiece(QRectF(box.center().x() - 20, box.top() + 28, 40, 40),
                                                              QStringLiteral("share_location"), ink));
                            // The top of 76 is the icon's offset of 28, its height of 40 and a gap
                            // of 8. The two lines of words end at 116 of the band's 130.
                            RowPiece words = wordsPiece(QRectF(box.left() + 8, box.top() + 76, box.width() - 16, 40),
                                                        QStringLiteral("Share your live location to see theirs"), small, ink, 2);
                            words.align = Qt::AlignHCenter | Qt::AlignTop;
                            layout.pieces.push_back(words);
                        } else if (map) {
                            RowPiece preview;
                            preview.kind = RowPiece::Kind::widget;
                            preview.rect = box;
                            preview.widget = map;
                            layout.pieces.push_back(preview);
                        } else {
                            layout.pieces.push_back(iconPiece(QRectF(box.center().x() - 20, box.center().y() - 20, 40, 40),
                                                              QStringLiteral("location_on"), ink));
                        }
                        if (live) {
                            const QFont bold = rowFont(context, TextStyle(11, 700));
                            // The radius of 10 is half the pill's height, which makes its ends
                            // round. The dot takes 8 to 14 from the left, and the words begin at
                            // 18, leaving them 36 of the 54.
                            const QRectF pill(box.left() + 8, box.top() + 8, 54, 20);
                            layout.pieces.push_back(boxPiece(pill, liveRed, 10));
                            layout.pieces.push_back(boxPiece(QRectF(pill.left() + 8, pill.center().y() - 3, 6, 6), FixedRoles::actions.ink, 3));
                            RowPiece words = wordsPiece(pill.adjusted(18, 0, 0, 0), QStringLiteral("LIVE"), bold, FixedRoles::actions.ink, 1);
                            words.align = Qt::AlignLeft | Qt::AlignVCenter;
                            layout.pieces.push_back(words);
                        }
                        // Covers the whole band in all three forms, so a tap on a withheld place
                        // reports the same action as one on the map.
                        HitArea hit{box, RowAction::openMap, line.id, {}};
                        layout.hits.push_back(hit);
                    }};
}

RowBlock placeWords(const ChatLocation& place, const RowContext& context, const QColor& ink, double width) {
    const bool live = !place.withheld && place.isLive(context.now);
    RowColumn column;
    // The title tells how the place was shared, the icon whether it is live now. A live share that
    // has ended keeps "Live location" but gets the location_on icon.
    const bool liveTitle = place.liveMinutes != 0 || place.liveUntil;
    column.add(iconWordsBlock(live ? QStringLiteral("share_location") : QStringLiteral("location_on"), 18,
                              liveTitle ? QStringLiteral("Live location") : QStringLiteral("Location"),
                              rowFont(context, context.theme->text.bodyMedium.withWeight(700)), ink, width));
    const QFont small = rowFont(context, context.theme->text.bodySmall);
    if (const auto words = place.liveText(context.now)) column.add(wordsBlock(*words, small, ink, width));
    // Only a coarse position is worth a line: 500 gives none, while 620.7 is cut to 620 and passed
    // on. The words may still be missing, hence the second test.
    if (!place.withheld && place.accuracy && *place.accuracy > 500) {
        if (const auto words = distance_words::accuracyLine(int(*place.accuracy))) {
            column.add(wordsBlock(*words, rowFont(context, context.theme->text.bodySmall.withWeight(600)), ink, width));
        }
    }
    // Speed and time of the last update describe a moving sender, so they go once the share has
    // ended or while it is withheld.
    if (live) {
        if (const auto words = speed_words::liveSpeedLine(place.avgSpeed, place.speed)) column.add(wordsBlock(*words, small, ink, width));
        if (place.updatedAt) column.add(wordsBlock(velto_when::liveUpdatedWords(*place.updatedAt), small, ink, width));
    }
    return column.asBlock();
}

}  // namespace

// The line must have a location, as it is dereferenced unchecked. The card is a map band above a
// padded block of words and buttons, with one frame around both.
RowBlock locationCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    const ChatLocation& place = *line.location;
    RowColumn column;
    column.add(mapBand(line, place, context, ink, width));
    RowColumn inner;
    // The 24 less in width is the padding of 12 on either side that the placing below applies.
    inner.add(placeWords(place, context, ink, width - 24));
    inner.gap(6);
    if (place.withheld) {
        // There is no button of its own for this: the tap area over the whole lower part takes it,
        // with the openMap action.
        inner.add(wordsBlock(QStringLiteral("Tap to share yours"), rowFont(context, context.theme->text.labelLarge), ink, width - 24));
    } else {
        const QFont font = rowFont(context, context.theme->text.labelLarge);
        // The tap areas carry an empty rectangle here, since where the buttons end up is not known
        // before the card is placed.
        inner.add(flowBlock({buttonBlock(QStringLiteral("Open map"), QStringLiteral("map"), font, ink, std::nullopt,
                                         HitArea{{}, RowAction::openMap, line.id, {}}),
                             buttonBlock(QStringLiteral("Directions"), QStringLiteral("directions"), font, ink, std::nullopt,
                                         HitArea{{}, RowAction::directions, line.id, {}})},
                            8, width - 24));
    }
    const RowBlock words = inner.asBlock();
    // The 20 added to the height is the 10 above and 10 below in adjusted(). If the two differ,
    // the words no longer fit the height the card has measured.
    column.add(RowBlock{QSizeF(width, words.size.height() + 20), 0, true, [=](RowLayout& layout, const QRectF& box) {
                            // The area for the whole lower part is added first, and those of the
                            // buttons, which lie inside it, follow when the words are placed.
                            layout.hits.push_back(HitArea{box, RowAction::openMap, line.id, {}});
                            words.place(layout, box.adjusted(12, 10, -12, -10));
                        }});
    const RowBlock body = column.asBlock();
    return RowBlock{QSizeF(width, body.size.height()), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        // Uses the measured size instead of the box given, so a larger box does
                        // not stretch the frame. The fill is transparent because the frame is
                        // added after the body and would otherwise cover it.
                        RowPiece frame = boxPiece(QRectF(box.topLeft(), QSizeF(width, body.size.height())), Qt::transparent, 16);
                        frame.border = line_colours::withAlpha(ink, 0.25);
                        frame.borderWidth = 1;
                        body.place(layout, frame.rect);
                        layout.pieces.push_back(frame);
                    }};
}

namespace {

// The common shape of both answer cards: a titled row, the words, the state, and while open
// the two answers or a spinner.
RowBlock answerCard(const QString& icon, const QString& title, const QString& words, const QString& state,
                    std::optional<std::pair<RowBlock, RowBlock>> answers, bool busy, const RowContext& context,
                    const QColor& ink, double maxWidth) {
    // `answers` being empty means the card has been answered: it then ends with the state line,
    // and `busy` has no effect.
    RowColumn column;
    column.add(iconWordsBlock(icon, 22, title, rowFont(context, context.theme->text.titleSmall.withWeight(700)), ink, maxWidth));
    column.gap(4);
    column.add(wordsBlock(words, rowFont(context, context.theme->text.bodyMedium), ink, maxWidth));
    column.gap(4);
    column.add(wordsBlock(state, rowFont(context, context.theme->text.bodySmall), ink, maxWidth));
    if (answers) {
        column.gap(8);
        // The spinner takes the place of both buttons, so no second answer can be tapped while the
        // first is on its way.
        if (busy) {
            column.add(spinnerBlock(24, ink));
        } else {
            column.add(flowBlock({answers->first, answers->second}, 8, maxWidth));
        }
    }
    return column.asBlock();
}

}  // namespace

RowBlock inviteCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    // The conversation and the state must be set, as both are dereferenced unchecked. Only the
    // sources may be null; the inviter's name is then empty and inviteText() writes "Someone".
    const Conversation& chat = *context.conversation;
    // One value decides both the sentence and the buttons, so the card cannot say "You declined."
    // and still offer an answer.
    const auto answer = bubble_words::inviteAnswerOf(line, chat.fields().groupStatus);
    const QString inviter = context.sources ? context.sources->authorOf(line) : QString();
    const QString words = bubble_words::inviteText(line.fromMe ? QString() : inviter, context.chatName, chat.fields().memberCount);
    std::optional<std::pair<RowBlock, RowBlock>> answers;
    if (!answer) {
        const QFont font = rowFont(context, context.theme->text.labelLarge);
        answers = std::pair{buttonBlock(QStringLiteral("Accept"), QStringLiteral("check"), font, context.theme->scheme.onPrimary,
                                        context.theme->scheme.primary, HitArea{{}, RowAction::acceptInvite, line.id, {}}),
                            buttonBlock(QStringLiteral("Decline"), {}, font, ink, std::nullopt,
                                        HitArea{{}, RowAction::declineInvite, line.id, {}})};
    }
    return answerCard(QStringLiteral("group_add"), QStringLiteral("Group invitation"), words, bubble_words::inviteAnswerText(answer),
                      answers, context.state->answering, context, ink, maxWidth);
}

RowBlock deleteRequestCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    std::optional<std::pair<RowBlock, RowBlock>> answers;
    // Only the line's own answer counts here; unlike an invitation, there is no group status to
    // fall back on. The card's words are the text of the line itself.
    if (!line.extras().deleteRequestAnswer) {
        const QFont font = rowFont(context, context.theme->text.labelLarge);
        const ColorScheme& scheme = context.theme->scheme;
        answers = std::pair{buttonBlock(QStringLiteral("Yes, delete mine"), QStringLiteral("delete"), font, scheme.onError,
                                        scheme.error, HitArea{{}, RowAction::deleteMine, line.id, {}}),
                            buttonBlock(QStringLiteral("No, keep mine"), {}, font, ink, std::nullopt,
                                        HitArea{{}, RowAction::keepMine, line.id, {}})};
    }
    return answerCard(QStringLiteral("delete_forever"), QStringLiteral("Chat deleted from the server"), line.text,
                      bubble_words::deleteAnswerText(line.extras().deleteRequestAnswer), answers, context.state->answering, context, ink,
                      maxWidth);
}

// Has three forms: a note for the one who asked, a note once the request is answered, and the open
// request with its button.
RowBlock locationRequestCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth) {
    const QString& name = context.chatName;
    const QFont body = rowFont(context, context.theme->text.bodyMedium);
    const QString icon = QStringLiteral("share_location");
    // Captures by reference, which holds because it is only called within this function; the block
    // it returns is built at once.
    const auto note = [&](const QString& words) { return iconWordsBlock(icon, 18, words, body, ink, maxWidth); };
    if (line.fromMe) {
        return note(QStringLiteral("You asked ") + name +
                    QStringLiteral(" for their location (yours was not available). Theirs shows here once they share it."));
    }
    // Whether it was answered is worked out from the conversation's lines at each layout, not from
    // a field of this line.
    if (LocationRequest::answered(line, context.conversation->lines()))
        return note(QStringLiteral("You shared your location with ") + name + QStringLiteral("."));
    RowColumn column;
    column.add(note(name + QStringLiteral(" asked for your location. Their device cannot share its own, so they see yours only.")));
    // Without shareLocation in the context the request stays readable but offers no button.
    if (context.shareLocation) {
        column.gap(8);
        const ColorScheme& scheme = context.theme->scheme;
        column.add(buttonBlock(QStringLiteral("Share my location"), icon, rowFont(context, context.theme->text.labelLarge),
                               scheme.onPrimary, scheme.primary, HitArea{{}, RowAction::shareLocation, line.id, {}}));
    }
    return column.asBlock();
}

}  // namespace velto
