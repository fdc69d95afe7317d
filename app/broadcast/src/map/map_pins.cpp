/*
 * Turns live shares, posts and found places into MapPin values, and draws the small face used by
 * the result list. Each pin function works out position, size and texts at once, then stores a
 * `child` function that builds the widget later, under the parent it is given. What that function
 * needs is captured by value, because the entry or post may be gone by then. The texts in a pin
 * are therefore fixed when it is made, and a new age or speed takes a new pin. The declared sizes
 * must agree with the geometry of the widgets, so change them together.
 */
#include "broadcast/src/map/map_pins.h"

#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/media_thumb.h"
#include "map/src/ui/map_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/velto_icons.h"
#include "words/src/speed_words.h"
#include "words/src/velto_when.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace {

// Must equal the ringed face that livePin builds: a radius of 23 with a ring of 3 gives 2 × 23 + 2
// × 3 = 52.
constexpr int kFace = 52;
// One slot above the face and one below it: 20 + 52 + 20 = 92, the labelled height.
constexpr int kLabelSlot = 20;
constexpr int kLabelledWidth = 96;
constexpr int kLabelledHeight = 92;
// A post pin: its card of a 52 px thumbnail (or words 72 wide), with the author's picture over
// its top-left corner and the megaphone badge over its bottom-right one.
constexpr int kPostPin = 84;
constexpr int kThumb = 52;
constexpr int kWordsWidth = 72;
constexpr int kCardBorder = 2;
constexpr int kCardInset = 2;
constexpr double kAuthorRadius = 16;
constexpr int kAuthorOver = 6;
constexpr int kBadgeIcon = 24;
constexpr int kBadgePad = 4;
// How far the badge reaches past the card on the right and below. faceSize grows by this and by
// kAuthorOver; without that the parts that overhang the card would be cut off at the edge of the
// face.
constexpr int kBadgeOver = 8;

// A widget holds one graphics effect and owns it, so a second call replaces the shadow. The shadow
// follows the painted shape: a Ringed casts a round one, the post card one with rounded corners.
void softShadow(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(map_colours::shadow);
    widget->setGraphicsEffect(shadow);
}

// A circle of `ring` behind its child, `width` wide around it.
class Ringed : public QWidget {
public:
    Ringed(QColor ring, int width, QWidget* parent) : QWidget(parent), ring_(ring), width_(width) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring_);
        // The whole rect is filled; a ring is left to see because the child on top covers the
        // middle. The child must therefore be inset by the ring's width, and the widget must be
        // square to give a circle.
        painter.drawEllipse(rect());
    }

private:
    QColor ring_;
    int width_;
};

// The holder grows by the ring on both sides and the picture is moved in by it: a radius of 16
// with a ring of 2 gives a holder of 36 px with the picture at 2, 2.
QWidget* ringedPicture(qint64 userId, const QString& name, double radius, QColor ring, int width, QWidget* parent) {
    const int side = int(2 * radius) + 2 * width;
    auto* holder = new Ringed(ring, width, parent);
    holder->setFixedSize(side, side);
    auto* picture = new MemberPicture(MemberPictureOptions{.userId = userId, .name = name, .radius = radius}, holder);
    picture->move(width, width);
    return holder;
}

// A pill of white words on black at 72 % in a slot of its own.
QWidget* pinLabel(const std::optional<QString>& text, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setFixedHeight(kLabelSlot);
    auto* line = new QHBoxLayout(slot);
    line->setContentsMargins(0, 0, 0, 0);
    // Without a text the slot still keeps its height, so the face stays where it is whether or not
    // there is a speed or an age.
    if (!text) return slot;
    auto* pill = new QLabel(slot);
    QFont font = pill->font();
    // 12 px at 96 dpi, given in points: 9.
    font.setPointSizeF(12 * 0.75);
    font.setWeight(QFont::DemiBold);
    pill->setFont(font);
    // Measured with the pill's own font and cut to 84 px, which leaves 12 of the 96 px for the
    // side margins.
    pill->setText(QFontMetrics(font).elidedText(*text, Qt::ElideRight, kLabelledWidth - 12));
    pill->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:9px;")
                            .arg(map_colours::pinLabel.name(QColor::HexArgb), map_colours::pinLabelInk.name()));
    const Spacing& gaps = Theme::of(parent).metrics.spacing;
    pill->setContentsMargins(gaps.xs, 0, gaps.xs, 0);
    line->addWidget(pill, 0, Qt::AlignCenter);
    return slot;
}

}  // namespace

MapPin livePin(const LiveEntry& entry, const QString& name, PinLabels labels, Timestamp now) {
    const ChatLocation& place = entry.location();
    // A withheld location never counts as live, so it shows no speed, and it gets no accuracy
    // below either. The age doesn't depend on this: it shows when its label is on and an update
    // time is known.
    const bool live = !place.withheld && place.isLive(now);
    const std::optional<QString> speed = labels.speed && live ? speed_words::liveSpeedLabel(place.avgSpeed, place.speed) : std::nullopt;
    const std::optional<QString> age =
        labels.age && place.updatedAt ? std::optional<QString>(velto_when::shortAgo(*place.updatedAt)) : std::nullopt;
    MapPin pin;
    pin.id = entry.pinId();
    pin.latitude = place.latitude;
    pin.longitude = place.longitude;
    pin.size = kFace;
    pin.fit = true;
    if (!place.withheld && place.accuracy) pin.accuracy = double(*place.accuracy);
    pin.name = name + QStringLiteral(", live");
    const qint64 userId = entry.userId;
    // With either label on, the pin gets room for both. If only the speed is on, the age slot
    // stays empty and the face keeps its centre at 46 of the 92 px. With both off, width and
    // height keep their defaults and `child` leaves out both slots.
    if (labels.any()) {
        pin.width = kLabelledWidth;
        pin.height = kLabelledHeight;
    }
    pin.child = [userId, name, labels, speed, age](QWidget* parent) -> QWidget* {
        auto* pinWidget = new QWidget(parent);
        pinWidget->setToolTip(name + QStringLiteral(", live"));
        QVBoxLayout* column = flushColumn(pinWidget);
        if (labels.any()) column->addWidget(pinLabel(speed, pinWidget));
        QWidget* face = ringedPicture(userId, name, 23, map_colours::liveRing, 3, pinWidget);
        softShadow(face);
        column->addWidget(face, 0, Qt::AlignCenter);
        if (labels.any()) column->addWidget(pinLabel(age, pinWidget));
        return pinWidget;
    };
    return pin;
}

namespace {

// What the card shows: the first picture or video, else the words, else a photo sign.
QWidget* postCardContent(QWidget* card, const std::optional<ViewableMedia>& first, const QString& words, const QColor& colour,
                         QSize content) {
    if (first) return new MediaThumb(*first, kThumb, false, card);
    if (!words.isEmpty()) {
        auto* text = new QLabel(card);
        text->setTextFormat(Qt::PlainText);  // the post's own words
        QFont font = text->font();
        font.setPixelSize(12);
        font.setBold(true);
        text->setFont(font);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(map_colours::postCardInk.name()));
        text->setText(words);
        // Fixed to the card's inner size, 72 by 52 for words, so a long text wraps and is cut off
        // there instead of stretching the card.
        text->setFixedSize(content);
        return text;
    }
    auto* sign = new QLabel(card);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    sign->setPixmap(VeltoIcons::pixmap(QStringLiteral("photo"), 32, colour));
    sign->setFixedSize(content);
    return sign;
}

// The megaphone on a disc of `fill`, ringed in the card's colour.
QWidget* postBadge(QWidget* face, const QColor& fill, bool unseen) {
    auto* megaphone = new Ringed(map_colours::postCard, 2, face);
    // 24 for the icon, 4 of padding and 2 of outer ring on both sides: 36 px. The disc inside is
    // inset by 2 and measures 32.
    const int badgeSide = kBadgeIcon + 2 * kBadgePad + 4;
    megaphone->setFixedSize(badgeSide, badgeSide);
    auto* disc = new Ringed(fill, 0, megaphone);
    disc->setGeometry(2, 2, badgeSide - 4, badgeSide - 4);
    auto* icon = new QLabel(disc);
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("campaign"), kBadgeIcon, map_colours::badgeInk));
    icon->setGeometry(kBadgePad, kBadgePad, kBadgeIcon, kBadgeIcon);
    // `unseen` sets only the name by which the badge can be found; its colour comes in as `fill`.
    megaphone->setObjectName(unseen ? QStringLiteral("unseenBadge") : QStringLiteral("seenBadge"));
    return megaphone;
}

}  // namespace

// `context` and `media` are used only during this call: the colour is resolved here and the first
// item copied. The post must have a place, which is read without a check.
MapPin postPin(const Broadcast& post, const QString& name, bool unseen, const QWidget* context,
               const QList<ViewableMedia>& media) {
    const QColor colour = friendColour(context, post.userId).value_or(Theme::of(context).scheme.primary);
    const QString title = post.title.trimmed();
    // The card falls back to the text when the title is blank, but the tip doesn't: it joins the
    // name, the title if there is one and the place's name if known.
    const QString words = title.isEmpty() ? post.text.trimmed() : title;
    QStringList tip{name};
    if (!title.isEmpty()) tip.append(title);
    if (post.place->place) tip.append(*post.place->place);
    MapPin pin;
    pin.id = friendsmap::postPinId(post.id);
    pin.latitude = post.place->latitude;
    pin.longitude = post.place->longitude;
    pin.size = kPostPin;
    pin.fit = true;
    pin.name = tip.join(QStringLiteral(" · "));
    const QString tooltip = pin.name;
    const std::optional<ViewableMedia> first = media.isEmpty() ? std::nullopt : std::optional<ViewableMedia>(media.first());
    const qint64 author = post.userId;
    const int pad = kCardBorder + kCardInset;
    // The wide card is for words alone; a picture or the photo sign gets the square one. With 4 px
    // of padding on each side that is 80 by 60 for words, otherwise 60 by 60. The overhangs add 6
    // + 8, so the face measures 94 by 74 or 74 by 74.
    const QSize cardSize((!first && !words.isEmpty() ? kWordsWidth : kThumb) + 2 * pad, kThumb + 2 * pad);
    const QSize faceSize(cardSize.width() + kAuthorOver + kBadgeOver, cardSize.height() + kAuthorOver + kBadgeOver);
    // At least 84 each way: a 74 px face gets an 84 px pin, while a 94 px wide one keeps its
    // width.
    pin.width = std::max(faceSize.width(), kPostPin);
    pin.height = std::max(faceSize.height(), kPostPin);
    pin.child = [colour, words, unseen, tooltip, first, author, name, cardSize, faceSize](QWidget* parent) -> QWidget* {
        auto* face = new QWidget(parent);
        face->setToolTip(tooltip);
        face->setFixedSize(faceSize);

        // The card, framed in the author's colour.
        auto* card = new QWidget(face);
        card->setObjectName(QStringLiteral("postPinCard"));
        card->setStyleSheet(QStringLiteral("#postPinCard{background:%1;border:%2px solid %3;border-radius:12px;}")
                                .arg(map_colours::postCard.name())
                                .arg(kCardBorder)
                                .arg(colour.name()));
        auto* inside = new QVBoxLayout(card);
        // The border is counted into the margins, so the content plus twice this padding is
        // exactly cardSize.
        const int pad = kCardBorder + kCardInset;
        inside->setContentsMargins(pad, pad, pad, pad);
        const QSize content(cardSize.width() - 2 * pad, cardSize.height() - 2 * pad);
        inside->addWidget(postCardContent(card, first, words, colour, content));
        card->setFixedSize(cardSize);
        const QPoint cardAt(kAuthorOver, kAuthorOver);
        card->move(cardAt);
        softShadow(card);

        // The author over the top-left corner, the megaphone over the bottom-right one.
        QWidget* picture = ringedPicture(author, name, kAuthorRadius, map_colours::postCard, 2, face);
        picture->move(cardAt.x() - kAuthorOver, cardAt.y() - kAuthorOver);
        softShadow(picture);
        // Made last, so it lies above the card and the picture, as later siblings do. An unseen
        // post has a badge colour of its own; a seen one takes the author's.
        QWidget* megaphone = postBadge(face, unseen ? map_colours::unseenPost : colour, unseen);
        // For the 60 px card: 6 + 60 - 36 + 8 = 38, so the badge ends at 74, the edge of the face.
        megaphone->move(cardAt.x() + cardSize.width() - megaphone->width() + kBadgeOver,
                        cardAt.y() + cardSize.height() - megaphone->height() + kBadgeOver);
        return face;
    };
    return pin;
}

MapPin markPin(const FoundPlace& mark) {
    MapPin pin;
    // Marks share one fixed id, unlike live and post pins, whose ids come from their data.
    pin.id = friendsmap::markPinId;
    // The point holds latitude in x and longitude in y; swapping them would put the mark somewhere
    // else.
    pin.latitude = mark.point.x();
    pin.longitude = mark.point.y();
    pin.size = 44;
    pin.fit = false;
    pin.name = mark.name;
    pin.child = [name = mark.name](QWidget* parent) -> QWidget* {
        auto* icon = new QLabel(parent);
        icon->setToolTip(name);
        // The theme is read from the parent when the widget is built, whereas a post pin has its
        // colour fixed beforehand.
        icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("location_on"), 44, Theme::of(parent).scheme.error));
        softShadow(icon);
        return icon;
    };
    return pin;
}

QWidget* resultFace(qint64 userId, const QString& name, const QString& badgeIcon, const QColor& colour, QWidget* parent) {
    auto* face = new QWidget(parent);
    // Just holds both parts: a 24 px picture at 0, 0 and a 14 px badge at 16, 14, which ends at
    // 30, 28 and overlaps the picture's lower right.
    face->setFixedSize(30, 28);
    auto* picture = new MemberPicture(MemberPictureOptions{.userId = userId, .name = name, .radius = 12}, face);
    picture->move(0, 0);
    auto* badge = new QLabel(face);
    badge->setFixedSize(14, 14);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(VeltoIcons::pixmap(badgeIcon, 10, map_colours::badgeInk));
    // A corner radius of 7 is half the badge's 14 px and makes it a circle.
    badge->setStyleSheet(QStringLiteral("background:%1;border:1px solid %2;border-radius:7px;").arg(colour.name(), map_colours::badgeInk.name()));
    badge->move(16, 14);
    return face;
}

}  // namespace velto
