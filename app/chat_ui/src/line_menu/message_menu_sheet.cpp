/*
 * Draws the plan of the message menu as a sheet and returns what was picked. showMessageMenu
 * builds the plan, shows a MessageMenuSheet inside a scroll area and waits; tiles, rows and
 * reaction buttons all report through the sheet's chosen signal, which stores the answer and
 * closes the sheet. The further actions are the part that changes while the sheet is open:
 * openGroup_ says whether the whole list or one group is shown, and fillFurther rebuilds the rows
 * from it. The plan itself is not altered after construction.
 */
#include "chat_ui/src/line_menu/message_menu_sheet.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/text/velto_select_text_icon.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double cornerRadius = 16;
constexpr int tileGap = 8;

// For the colour roles a scheme may leave unset.
QColor orElse(const std::optional<QColor>& colour, const QColor& fallback) { return colour.value_or(fallback); }

// The further list's icon of a group row.
QString groupIcon(const QString& group) {
    return group == QLatin1String("Threads") ? QStringLiteral("forum") : QStringLiteral("more_horiz");
}

// The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it is 44 by
// 44, while the drawing still uses 22 by 22. It has to be filled first, because a new QPixmap
// starts with undefined content.
QPixmap selectTextPicture(const QWidget* widget, const QColor& colour) {
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(QSize(22, 22) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    VeltoSelectTextIcon::paint(painter, QRectF(0, 0, 22, 22), false, colour, widget->font().family());
    return picture;
}

}  // namespace

// The title is painted by paintEvent; setting it as the button's text and accessible name as well
// gives assistive tools something to read. The tile stretches sideways and keeps the height of its
// size hint.
MessageMenuTile::MessageMenuTile(const MessageMenuEntry& entry, QWidget* parent) : QAbstractButton(parent), entry_(entry) {
    setText(entry.title);
    setAccessibleName(entry.title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Top margin 12, icon 24, gap 6, one line of text, bottom margin 12: a text height of 20 gives 78.
// paintEvent places the icon and label with the same numbers, so the two have to change together.
QSize MessageMenuTile::sizeHint() const {
    const QFontMetrics metrics(Theme::of(this).text.labelLarge.fontFor(this));
    return QSize(64, 12 + 24 + 6 + metrics.height() + 12);
}

void MessageMenuTile::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& scheme = theme.scheme;
    // Fill and ink are chosen as a pair, from the error roles or the secondary ones, so that the
    // ink suits its fill. Each container colour falls back to its plain role.
    const QColor fill = entry_.danger ? orElse(scheme.errorContainer, scheme.error) : orElse(scheme.secondaryContainer, scheme.secondary);
    const QColor ink = entry_.danger ? orElse(scheme.onErrorContainer, scheme.onError) : orElse(scheme.onSecondaryContainer, scheme.onSecondary);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(scheme.primary, 2) : Qt::NoPen);
    painter.setBrush(isDown() ? fill.darker(108) : fill);
    // The inset of 1 is half the 2 wide focus pen, which keeps the ring inside the widget instead
    // of being clipped at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    // Centred across the tile: at a width of 100 the icon starts at 38.
    VeltoIcons::paint(painter, QRectF((width() - 24) / 2.0, 12, 24, 24), entry_.icon, ink);
    // The title stays on one line, its font shrunk until it fits.
    QFont font = theme.text.labelLarge.fontFor(this);
    // Starts 42 down, below the icon and its gap, and leaves 4 free on either side.
    const QRectF label(4, 12 + 24 + 6, width() - 8, height() - 12 - 24 - 6 - 10);
    // Goes down in steps of half a point and stops once the size is 6 or less, so a very long
    // title can still be wider than the label. The limit also ends the loop on a tile with no room
    // at all.
    while (QFontMetricsF(font).horizontalAdvance(entry_.title) > label.width() && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, entry_.title);
}

// Builds the row from child labels and leaves just the background wash to paintEvent. The theme is
// read from the parent, which therefore must not be null.
MessageMenuRow::MessageMenuRow(const Look& look, QWidget* parent) : QAbstractButton(parent) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = look.danger ? theme.scheme.error : theme.scheme.onSurface;
    setText(look.title);
    setAccessibleName(look.title);
    if (!look.subtitle.isEmpty()) setAccessibleDescription(look.subtitle);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    content_ = new QWidget(this);
    // The labels cover the whole button; without this they would be the widgets under the pointer,
    // and the presses would have to find their way to the row from there.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(content_);
    const Spacing& gap = theme.metrics.spacing;
    layout->setContentsMargins(gap.l, gap.s, gap.l, gap.s);
    layout->setSpacing(gap.l);
    auto* icon = new QLabel(content_);
    icon->setFixedSize(22, 22);
    icon->setPixmap(look.selectTextIcon ? selectTextPicture(this, ink) : VeltoIcons::pixmap(look.icon, 22, ink));
    layout->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* title = new QLabel(look.title, content_);
    theme.text.bodyLarge.withColour(ink).applyTo(title);
    words->addWidget(title);
    if (!look.subtitle.isEmpty()) {
        auto* subtitle = new QLabel(look.subtitle, content_);
        subtitle->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
        words->addWidget(subtitle);
    }
    // The stretch gives the words all the spare width, which pushes the chevron to the far edge.
    layout->addLayout(words, 1);
    if (look.chevron) {
        auto* chevron = new QLabel(content_);
        chevron->setPixmap(VeltoIcons::pixmap(QStringLiteral("chevron_right"), 22, ink));
        layout->addWidget(chevron);
    }
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);
}

// Answers from content_, as a plain QAbstractButton does not know about the labels inside it.
QSize MessageMenuRow::sizeHint() const { return content_->sizeHint(); }

// A row at rest paints nothing, so the panel behind it shows through. The wash is 12% of the text
// colour while pressed and 6% when hovered or focused.
void MessageMenuRow::paintEvent(QPaintEvent*) {
    if (!hasFocus() && !isDown() && !underMouse()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = Theme::of(this).scheme.onSurface;
    wash.setAlphaF(isDown() ? 0.12 : 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRect(rect());
}

// The sections read plan_, not the moved-from argument, and each is added just when the plan has
// something for it. For further actions, furtherRows_ and further_ must be set before fillFurther
// runs; with none they are left as they are and fillFurther has nothing to fill.
MessageMenuSheet::MessageMenuSheet(MessageMenuPlan plan, QWidget* parent) : QWidget(parent), plan_(std::move(plan)) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    const int side = theme.metrics.spacing.l;
    column->setContentsMargins(side, theme.metrics.spacing.s, side, side);
    column->setSpacing(theme.metrics.spacing.m);
    column->addWidget(lineRow());
    if (plan_.react) column->addWidget(reactionsRow());
    if (!plan_.tiles.empty()) column->addWidget(tilesRow());
    if (!plan_.further.empty()) {
        auto* panel = new RoundedSurface(orElse(theme.scheme.surfaceContainerLow, theme.scheme.surface), cornerRadius, this);
        panel->setObjectName(QStringLiteral("furtherActions"));
        furtherRows_ = new QVBoxLayout(panel);
        furtherRows_->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
        furtherRows_->setSpacing(0);
        further_ = panel;
        column->addWidget(panel);
        fillFurther();
    }
    // Takes up spare height, so the sections stay together at the top when the sheet is taller
    // than they are.
    column->addStretch();
}

// The line's own bubble colours are chosen by plan_.ownLine, fill and ink together. The close
// button emits closeRequested and not chosen, so that closing leaves no answer behind.
QWidget* MessageMenuSheet::lineRow() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& scheme = theme.scheme;
    auto* row = new QWidget(this);
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.s);
    const QColor fill = plan_.ownLine ? orElse(scheme.primaryContainer, scheme.primary)
                                      : orElse(scheme.surfaceContainerHighest, scheme.surface);
    const QColor ink = plan_.ownLine ? orElse(scheme.onPrimaryContainer, scheme.onPrimary) : scheme.onSurface;
    auto* box = new RoundedSurface(fill, cornerRadius, row);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(theme.metrics.padding.card);
    auto* words = new ElidedText(plan_.lineText, 3, box);
    words->setObjectName(QStringLiteral("menuLine"));
    theme.text.bodyMedium.withColour(ink).applyTo(words);
    boxLayout->addWidget(words);
    layout->addWidget(box, 1);
    auto* close = new QToolButton(row);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), 20, orElse(scheme.onSecondaryContainer, scheme.onSurface)));
    close->setFixedSize(40, 40);
    close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }")
                             .arg(orElse(scheme.secondaryContainer, scheme.secondary).name()));
    connect(close, &QToolButton::clicked, this, &MessageMenuSheet::closeRequested);
    layout->addWidget(close, 0, Qt::AlignTop);
    return row;
}

// A strip of the quick reactions and the picker button. Nine buttons of 48 take 432 before gaps
// and margins, which a narrow sheet cannot hold, so the strip sits in a scroll area with its bars
// hidden.
QWidget* MessageMenuSheet::reactionsRow() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& scheme = theme.scheme;
    auto* pill = new RoundedSurface(orElse(scheme.surfaceContainerHigh, scheme.surface), 28, this);
    auto* scroll = new QScrollArea(pill);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    const Spacing& gap = theme.metrics.spacing;
    row->setContentsMargins(gap.xs + gap.xxs, gap.xs, gap.xs + gap.xxs, gap.xs);
    row->setSpacing(gap.xxs);
    const QFont emojiFont = theme.text.headlineSmall.fontFor(this);
    for (const QString& emoji : quickReactions()) {
        auto* button = new QToolButton(strip);
        button->setText(emoji);
        button->setFont(emojiFont);
        button->setToolTip(QStringLiteral("React ") + emoji);
        button->setAccessibleName(QStringLiteral("React ") + emoji);
        button->setCheckable(true);
        // Marks the member's own reactions. One made with an emoji outside the quick set has no
        // button here and is not shown.
        button->setChecked(plan_.ownReactions.contains(emoji));
        button->setAutoRaise(true);
        button->setFixedSize(48, 48);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; }"
                                             "QToolButton:checked { background: %1; }")
                                  .arg(orElse(scheme.primaryContainer, scheme.primary).name()));
        connect(button, &QToolButton::clicked, this, [this, emoji, button] {
            // A checkable button has already flipped its mark by the time clicked arrives. Putting
            // it back keeps the strip showing the reactions the line has, since the choice is
            // carried out elsewhere. setChecked does not emit clicked, so this does not loop.
            button->setChecked(plan_.ownReactions.contains(emoji));
            MessageMenuAnswer answer;
            answer.emoji = emoji;
            emit chosen(answer);
        });
        row->addWidget(button);
    }
    auto* more = new QToolButton(strip);
    more->setToolTip(QStringLiteral("More emojis"));
    more->setAccessibleName(QStringLiteral("More emojis"));
    more->setIcon(VeltoIcons::pixmap(QStringLiteral("add_reaction"), 24, scheme.onSurface));
    more->setAutoRaise(true);
    more->setFixedSize(48, 48);
    // Answers with the react action and no emoji, which tells it apart from a quick reaction.
    connect(more, &QToolButton::clicked, this, [this] {
        MessageMenuAnswer answer;
        answer.action = ChatLineAction::react;
        emit chosen(answer);
    });
    row->addWidget(more);
    row->addStretch();
    scroll->setWidget(strip);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    pill->setFixedHeight(56);
    return pill;
}

QWidget* MessageMenuSheet::tilesRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("mainTiles"));
    QHBoxLayout* layout = flushRow(row, tileGap);
    for (const MessageMenuEntry& entry : plan_.tiles) {
        auto* tile = new MessageMenuTile(entry, row);
        // The answer is copied into the handler, because the loop's entry reference is gone by the
        // time the tile is clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, answer = entry.answer] {
            emit chosen(answer);
        });
        // Equal stretch shares the width evenly among however many tiles the plan has.
        layout->addWidget(tile, 1);
    }
    return row;
}

// The sheet is the receiver of the connection, so a callback that captures it is disconnected when
// the sheet is destroyed.
QWidget* MessageMenuSheet::row(const MessageMenuRow::Look& look, std::function<void()> onTap, QWidget* parent) {
    auto* shown = new MessageMenuRow(look, parent);
    connect(shown, &QAbstractButton::clicked, this, std::move(onTap));
    return shown;
}

// A row that ends the menu: tapping it emits the entry's answer, whereas the group and back rows
// call setOpenGroup and keep the menu open.
QWidget* MessageMenuSheet::plainRow(const MessageMenuEntry& entry, QWidget* parent) {
    MessageMenuRow::Look look;
    look.icon = entry.icon;
    look.selectTextIcon = entry.selectTextIcon;
    look.title = entry.title;
    look.subtitle = entry.subtitle.value_or(QString());
    look.danger = entry.danger;
    return row(look, [this, answer = entry.answer] {
        emit chosen(answer);
    }, parent);
}

// Shows one group, or the whole list again for nullopt. The field is set first because fillFurther
// reads it to decide what to build.
void MessageMenuSheet::setOpenGroup(std::optional<QString> group) {
    openGroup_ = std::move(group);
    fillFurther();
}

// Empties the panel and builds it anew, either as one group under a back row or as the full list
// with a single row per group. Also called from the constructor for the first filling.
void MessageMenuSheet::fillFurther() {
    if (!furtherRows_) return;
    // The rows that go are hidden at once: they would stand under the new ones until deleted.
    while (QLayoutItem* item = furtherRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Not deleted on the spot: the row may be the very one whose click led to this call,
            // and its signal is still being delivered.
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it does not delete the widget it
        // held, which is why the two are freed separately.
        delete item;
    }
    QWidget* panel = further_;
    if (openGroup_) {
        const QString group = *openGroup_;
        MessageMenuRow::Look back;
        back.icon = QStringLiteral("arrow_back");
        back.title = group;
        furtherRows_->addWidget(row(back, [this] { setOpenGroup(std::nullopt); }, panel));
        auto* line = new QFrame(panel);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                .arg(Theme::of(this).scheme.outlineVariant.value_or(Theme::of(this).scheme.outline).name()));
        furtherRows_->addWidget(line);
        // Ungrouped entries hold an empty optional, which equals no name, so they stay out of the
        // opened group. The members keep the plan's order.
        for (const MessageMenuEntry& entry : plan_.further)
            if (entry.group == group) furtherRows_->addWidget(plainRow(entry, panel));
        return;
    }
    QStringList shownGroups;
    for (const MessageMenuEntry& entry : plan_.further) {
        // Further entries Select text (More), Pin and an extension's Translate (More) give two
        // rows: "More" with the subtitle "Select text, Translate", then Pin. Had Translate been
        // missing, Select text would be a plain row of its own.
        if (!entry.group || !groupsTogether(plan_.further, *entry.group)) {
            furtherRows_->addWidget(plainRow(entry, panel));
            continue;
        }
        const QString group = *entry.group;
        // The group's row stands where its first member would have been; later members are passed
        // over since the row already covers them.
        if (shownGroups.contains(group)) continue;
        shownGroups << group;
        QStringList titles;
        // The title is copied before remove, which changes the string it is called on; the plan's
        // titles must stay whole for the opened group.
        for (const MessageMenuEntry& member : plan_.further)
            if (member.group == group) titles << QString(member.title).remove(QChar(0x2026));
        MessageMenuRow::Look look;
        look.icon = groupIcon(group);
        look.title = group;
        look.subtitle = titles.join(QStringLiteral(", "));
        look.chevron = true;
        furtherRows_->addWidget(row(look, [this, group] { setOpenGroup(group); }, panel));
    }
}

// The plan is fixed before the sheet opens, so a transcript that grows meanwhile does not change
// an open menu. The answer lives in a shared pointer because both the sheet's handler and this
// waiting coroutine need it.
QCoro::Task<std::optional<MessageMenuAnswer>> showMessageMenu(const QWidget* context, ChatLine line,
                                                              MessageMenuInputs inputs) {
    const MessageMenuPlan plan = messageMenuPlan(line, inputs, lineWords(line));
    auto answer = std::make_shared<std::optional<MessageMenuAnswer>>();
    VeltoSheetOptions options;
    options.scrollable = true;
    const QWidget* window = context ? context->window() : nullptr;
    // A window 800 high lets the menu grow to 680; without a window the limit is 600.
    const int tallest = window ? int(window->height() * 0.85) : 600;
    const auto build = [plan, answer, tallest](QWidget* parent) -> QWidget* {
        auto* scroll = new QScrollArea(parent);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Turns null when the scroll area is destroyed, so a late signal does not close through a
        // dangling pointer.
        QPointer<QScrollArea> holder(scroll);
        auto* sheet = new MessageMenuSheet(plan, scroll);
        // The answer is stored before closing, because closing is what lets the wait below finish
        // and read it. The value true marks a real choice; the close button passes no value.
        QObject::connect(sheet, &MessageMenuSheet::chosen, scroll, [answer, holder](const MessageMenuAnswer& picked) {
            *answer = picked;
            if (holder) Navigator::close(holder, QVariant(true));
        });
        QObject::connect(sheet, &MessageMenuSheet::closeRequested, scroll, [holder] {
            if (holder) Navigator::close(holder);
        });
        sheet->setObjectName(QStringLiteral("messageMenu"));
        scroll->setWidget(sheet);
        scroll->setMaximumHeight(tallest);
        // As tall as its content up to the limit: with a limit of 680, a sheet of 300 gets 300,
        // and one of 900 gets 680 and scrolls.
        scroll->setMinimumHeight(qMin(tallest, sheet->sizeHint().height()));
        return scroll;
    };
    const std::optional<bool> picked = co_await veltoSheet<bool>(context, build, options);
    // Closing without a choice gives no value or false, and both end as none. *answer is read just
    // when a choice was reported.
    if (!picked.value_or(false)) co_return std::nullopt;
    co_return *answer;
}

}  // namespace velto
