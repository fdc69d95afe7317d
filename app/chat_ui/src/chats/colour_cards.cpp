/*
 * Draws the round colour swatches and builds the two fold cards that offer them. The cards keep no
 * copy of the colours: redraw reads the shared VeltoFriendColours store, makes fresh swatches and
 * puts a new fold card in place of the old one. A click on a swatch starts pick, which writes to
 * the store and then tells the member what happened in a notification. The way back to the screen
 * is the store's changed signal, which both cards connect to redraw, so pick never touches the
 * swatches itself.
 */
#include "chat_ui/src/chats/colour_cards.h"

#include "chat_ui/src/chats/chats_colours.h"
#include "chat_ui/src/chats/chats_pages.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "members/src/ui/friend_colours.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

// Without the hook everyone goes by the same general words, so the tooltips and notifications
// still read as sentences.
QString labelOf(qint64 userId) {
    return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QStringLiteral("Velto member");
}

// Swaps the card's fold card for a fresh one with the same fold key; its open state is kept.
void replaceCard(QVBoxLayout* layout, QWidget* card) {
    // A layout item does not own its widget, so the widget is deleted first and then the item.
    // takeAt returns null once the layout is empty, which also covers the very first draw.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(card);
}

// Index 13, for example, lands in row 2, column 1; 17 swatches fill rows of 6, 6 and 5.
constexpr int kSwatchesPerRow = 6;

// The swatches arrive without a parent; adding them to the grid makes them children of the row,
// which deletes them when the fold card goes.
QWidget* swatchRow(QWidget* parent, const std::vector<ColourSwatch*>& swatches) {
    auto* rows = new QWidget(parent);
    auto* grid = new QGridLayout(rows);
    grid->setSpacing(Theme::of(parent).metrics.spacing.s);
    grid->setContentsMargins({});
    for (size_t i = 0; i < swatches.size(); ++i)
        grid->addWidget(swatches[i], int(i) / kSwatchesPerRow, int(i) % kSwatchesPerRow);
    // The column after the last swatch takes all the spare width, which keeps the swatches
    // together at the left instead of spreading over the card.
    grid->setColumnStretch(kSwatchesPerRow, 1);
    return rows;
}

// The label has no parent until the caller adds it to a layout.
QLabel* wrapped(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// A chosen swatch is never tappable, whatever the caller passes: FriendColourCard asks for taps on
// the friend's present colour too, and this is where they are turned off.
ColourSwatch::ColourSwatch(int slot, QString tooltip, bool selected, bool tappable, QString label, QWidget* parent)
    : QAbstractButton(parent), slot_(slot), selected_(selected), tappable_(tappable && !selected), label_(std::move(label)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // A disabled widget still shows its tooltip, so a swatch without taps keeps it.
    setEnabled(tappable_);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
}

// The channels are made linear before they are weighted, as relative luminance requires. The limit
// lies near L = 0.337: a mid grey of 128 has L of about 0.216, and 0.266 squared is 0.07, so it
// gets markOnDark; pure green has L = 0.7152, giving about 0.59 and markOnLight.
QColor ColourSwatch::markColour(const QColor& fill) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = fill.toRgb();
    const double luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15 ? chats_colours::markOnDark : chats_colours::markOnLight;
}

// The member's own colour on a friend's card is the dimmed case: neither tappable nor chosen.
double ColourSwatch::opacity() const { return tappable_ || selected_ ? 1.0 : 0.45; }

// The rect is turned into a QRectF before its centre is taken, because QRect::center rounds to
// whole pixels. In a 48-pixel widget the centre is (24, 24), so the disc runs from 4 to 44 and
// leaves 4 pixels on each side.
QRectF ColourSwatch::disc() const {
    return QRectF(QPointF(0, 0), QSizeF(diameter, diameter)).translated(QRectF(rect()).center() - QPointF(diameter / 2.0, diameter / 2.0));
}

// Clicks count within the square around the disc; the margin kept for the highlight does not
// react.
bool ColourSwatch::hitButton(const QPoint& pos) const { return disc().contains(pos); }

void ColourSwatch::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColourSwatch::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const QColor fill = VeltoFriendPalette::inContext(this, slot_);
    const QRectF circle = disc();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight goes under the disc. A tappable swatch is painted at full opacity, so only the
    // outer 4 pixels of the highlight remain in sight, stronger while pressed than while hovered.
    if (tappable_ && (hovered_ || isDown())) {
        QColor highlight = theme.scheme.onSurface;
        highlight.setAlphaF(isDown() ? 0.12 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawEllipse(circle.center(), highlightRadius, highlightRadius);
    }
    // This opacity dims the fill and the label together; it is set back to 1.0 before the focus
    // ring.
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (selected_) {
        // The ring lies along the inside of the edge, so a chosen swatch keeps its size.
        constexpr double ring = 3;
        // A pen is centred on its path, so the circle shrinks by half the ring, 1.5 pixels, to
        // keep the outer edge on the disc's edge.
        painter.setPen(QPen(theme.scheme.onSurface, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
    const QColor mark = markColour(fill);
    // The check mark wins over a label, since both would stand in the middle of the disc.
    if (selected_) {
        constexpr double icon = 24;
        VeltoIcons::paint(painter, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), QStringLiteral("check"), mark);
    } else if (!label_.isEmpty()) {
        painter.setFont(theme.text.bodySmall.withWeight(700).fontFor(this));
        painter.setPen(mark);
        painter.drawText(circle, Qt::AlignCenter, label_);
    }
    painter.setOpacity(1.0);
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // With a radius of 21 and a pen of 2 the focus ring covers 20 to 22 pixels from the
        // centre, just outside the disc and within the widget's 24.
        painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
}

// The open value is stored because each redraw makes a new fold card and has to hand it over
// again.
FriendColourCard::FriendColourCard(qint64 userId, VeltoFolds& folds, std::optional<bool> open, QWidget* parent)
    : QWidget(parent), userId_(userId), folds_(folds), open_(open), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins({});
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, &FriendColourCard::redraw);
    // The holders' names in the tooltips follow the friends list.
    if (ChatsListSources::hooks.watchFriends) ChatsListSources::hooks.watchFriends(this, [this] { redraw(); });
    redraw();
}

// Rebuilds the whole card from the store, so the text, the swatches, the button and the subtitle
// come from the same state. The place may be empty, and then no swatch is chosen, because an empty
// optional equals no slot.
void FriendColourCard::redraw() {
    const VeltoFriendColours& store = VeltoFriendColours::instance();
    const std::optional<int> theirs = store.placeOf(userId_);
    const bool chosen = store.isPinned(userId_);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(wrapped(theirs ? QStringLiteral("Their colour in your chats and lists. Pick another to swap with whoever has it.")
                                        : QStringLiteral("Pick a colour for them.")));
    std::vector<ColourSwatch*> swatches;
    for (int slot = 0; slot < VeltoFriendColours::placeCount; ++slot) {
        const QString name = FriendColours::nameOf(slot);
        // The member's own colour cannot be given to a friend: this swatch takes no taps, and the
        // continue skips the click connection below.
        if (slot == store.mine()) {
            swatches.push_back(new ColourSwatch(slot, name + QStringLiteral(": your own colour"), false, false, QStringLiteral("You")));
            continue;
        }
        const std::optional<qint64> holder = store.holderOf(slot);
        // Only another holder is named; the friend's own colour shows just its name.
        const QString tooltip = holder && *holder != userId_ ? name + QStringLiteral(" (") + labelOf(*holder) + QStringLiteral("'s now)") : name;
        auto* swatch = new ColourSwatch(slot, tooltip, theirs == slot, true, {});
        connect(swatch, &QAbstractButton::clicked, this, [this, slot] {
            // The card owns the task, not the swatch, because a redraw deletes the swatches. The
            // slot is captured by value for the same reason.
            startOwnedTask(this, QStringLiteral("friend colour"), [this, slot] { return pick(slot); });
        });
        swatches.push_back(swatch);
    }
    column->addWidget(swatchRow(body, swatches));
    // Only a pinned colour can be handed back, so the button and the "(chosen)" in the subtitle
    // appear together.
    if (chosen) {
        auto* again = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Let Velto choose again"), {}, body);
        connect(again, &QPushButton::clicked, this, [this] { VeltoFriendColours::instance().letChoose(userId_); });
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    const QString subtitle = FriendColours::nameOf(theirs) + (chosen ? QStringLiteral(" (chosen)") : QString());
    replaceCard(layout_, new VeltoFoldCard(folds_, QStringLiteral("friend.colour"),
                                           VeltoPanelContent{.icon = "palette", .title = "Colour", .subtitle = subtitle, .body = body},
                                           open_));
}

QCoro::Task<> FriendColourCard::pick(int slot) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    // The holder is read before choose, which may move them to another colour; afterwards the
    // store could no longer say who had this one.
    const std::optional<qint64> holder = store.holderOf(slot);
    store.choose(userId_, slot);
    const QString said = labelOf(userId_) + QStringLiteral(" is ") + FriendColours::nameOf(slot);
    NotificationBar::show(this, holder && *holder != userId_
                                    ? said + QStringLiteral(" now; ") + labelOf(*holder) + QStringLiteral(" has another colour.")
                                    : said + QStringLiteral(" now."));
    co_return;
}

YourColourCard::YourColourCard(VeltoFolds& folds, std::optional<bool> open, QWidget* parent)
    : QWidget(parent), folds_(folds), open_(open), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins({});
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, &YourColourCard::redraw);
    if (ChatsListSources::hooks.watchFriends) ChatsListSources::hooks.watchFriends(this, [this] { redraw(); });
    redraw();
}

// Unlike the friend's card, this one lets every colour but the present one be tapped, including
// those that friends hold; picking such a colour swaps.
void YourColourCard::redraw() {
    const VeltoFriendColours& store = VeltoFriendColours::instance();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(wrapped(QStringLiteral("Your bubbles and name. Zavevid see it too.")));
    std::vector<ColourSwatch*> swatches;
    for (int slot = 0; slot < VeltoFriendColours::placeCount; ++slot) {
        const QString name = FriendColours::nameOf(slot);
        const std::optional<qint64> holder = store.holderOf(slot);
        const bool mine = slot == store.mine();
        // Mine is tested first, so the member's own colour is never described as held by a friend.
        const QString tooltip = mine     ? name + QStringLiteral(": yours")
                                : holder ? name + QStringLiteral(": held by ") + labelOf(*holder) + QStringLiteral(", you'd swap")
                                         : name;
        auto* swatch = new ColourSwatch(slot, tooltip, mine, !mine, {});
        connect(swatch, &QAbstractButton::clicked, this, [this, slot] {
            startOwnedTask(this, QStringLiteral("your colour"), [this, slot] { return pick(slot); });
        });
        swatches.push_back(swatch);
    }
    column->addWidget(swatchRow(body, swatches));
    replaceCard(layout_, new VeltoFoldCard(folds_, QStringLiteral("profile.your_colour"),
                                           VeltoPanelContent{.icon = "palette", .title = "Your colour",
                                                             .subtitle = FriendColours::nameOf(store.mine()), .body = body},
                                           open_));
}

QCoro::Task<> YourColourCard::pick(int slot) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    // The former colour and the holder are both read before chooseMine changes them. The closing
    // words need them: going from colour A to B, which a friend holds, says that the member is B
    // now and that the friend is A.
    const QString formerName = FriendColours::nameOf(store.mine());
    const std::optional<qint64> holder = store.holderOf(slot);
    const QString name = FriendColours::nameOf(slot);
    // The choice is taken on this device at once; publishing it is what may fail.
    store.chooseMine(slot, false);
    // Stays null when publishing succeeds or no hook is set, and both then lead to the plain
    // success words. Only errors derived from std::exception are caught here.
    std::exception_ptr failure;
    if (VeltoFriendColours::hooks.publishMine) {
        try {
            // The place that stands for no colour is published as an empty optional, not as its
            // number.
            auto publishing = VeltoFriendColours::hooks.publishMine(slot == VeltoFriendColours::noPlace ? std::nullopt : std::optional<int>(slot));
            auto answered = guarded(this, std::move(publishing));
            co_await answered;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // The local choice is not rolled back. The error text goes to the debug line, while the
        // member reads only that the colour holds on this device.
        debugLine(QStringLiteral("your colour: ") + errorText(failure));
        NotificationBar::show(this, QStringLiteral("You are ") + name + QStringLiteral(" on this device; it could not be saved online."));
        co_return;
    }
    NotificationBar::show(this, holder ? QStringLiteral("You are ") + name + QStringLiteral(" now; ") + labelOf(*holder) +
                                             QStringLiteral(" is ") + formerName + QLatin1Char('.')
                                       : QStringLiteral("You are ") + name + QStringLiteral(" now."));
}

}  // namespace velto
