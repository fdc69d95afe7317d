/*
 * Draws a day label, a data-saver note and a log card as plain widgets. The label builds a one-row
 * layout with layoutRow, once for its height and again at each paint, and gives it to paintRow.
 * The note reads its hooks in the constructor and builds its children there, so a later change of
 * the setting does not alter it. The card keeps its geometry in static functions that take the
 * widget to look like; measuring and painting both go through cardRect, so a list that paints its
 * own rows gets the same card.
 */
#include "chat_ui/src/lines/small_chat_views.h"

#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/row_layout.h"
#include "chat_ui/src/lines/row_painter.h"
#include "chat_ui/src/lines/row_words.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velto {

namespace {

// Reads the clock at each call, so a paint after midnight is laid out against the new day.
RowLayout dayLayout(const QWidget* label, QDate day, int width) {
    RowEntry row;
    row.kind = RowEntry::Kind::day;
    row.day = day;
    RowContext context;
    context.theme = &Theme::of(label);
    context.widget = label;
    context.now = Clock::nowUtc();
    return layoutRow(row, context, width);
}

}  // namespace

ChatDayLabel::ChatDayLabel(QDate day, QWidget* parent) : QWidget(parent), day_(day) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The real width is not known yet, so 200 stands in; this holds as long as the day row's
    // height does not depend on its width.
    setFixedHeight(dayLayout(this, day_, 200).height);
    setAccessibleName(words());
}

QString ChatDayLabel::words() const {
    return velto_when::chatDay(Timestamp::fromDateTime(day_.startOfDay()), Clock::nowUtc());
}

// A plain widget without a layout has no preferred width, so the expanding policy decides it; the
// height is the one fixed in the constructor.
QSize ChatDayLabel::sizeHint() const { return QSize(QWidget::sizeHint().width(), height()); }

void ChatDayLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRow(painter, dayLayout(this, day_, width()), QPointF(0, 0), nullptr);
}

DataSaverNote::DataSaverNote(QColor colour, QWidget* parent) : QWidget(parent) {
    // An unset hook counts as off. Returning here leaves the note without a layout or children.
    if (!VeltoChatHooks::hooks.dataSaverOn || !VeltoChatHooks::hooks.dataSaverOn()) {
        // Hidden by itself, it stays hidden when its page shows and takes no room in a layout.
        setVisible(false);
        return;
    }
    const Theme& theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, theme.metrics.spacing.xxs, 0, 0);
    row->setSpacing(theme.metrics.spacing.xs);
    auto* icon = new VeltoIcon(QStringLiteral("data_saver_on"), 14, colour, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QLabel(QStringLiteral("Data saver: videos are kept small."), this);
    words->setWordWrap(true);
    theme.text.bodySmall.withColour(colour).applyTo(words);
    // The stretch gives the words all the spare width, which pushes the button to the right edge.
    row->addWidget(words, 1, Qt::AlignVCenter);
    if (VeltoChatHooks::hooks.openDataSaverSettings) {
        auto* change = new QPushButton(QStringLiteral("Change"), this);
        change->setFlat(true);
        change->setMinimumHeight(28);
        QFont font = theme.text.bodySmall.withWeight(700).fontFor(this);
        font.setUnderline(true);
        change->setFont(font);
        change->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(colour.name()));
        // The hook is read again at the click, not captured when the button is made.
        connect(change, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("data saver settings"), [this] { return VeltoChatHooks::hooks.openDataSaverSettings(this); });
        });
        row->addWidget(change, 0, Qt::AlignVCenter);
    }
}

namespace {
// The widest a card gets, its padding of 12 on each side included.
constexpr double cardMaxWidth = 520;
constexpr double cardSide = 12;
}  // namespace

LogLineCard::LogLineCard(QString words, QString caption, QStringList terms, bool faded, QWidget* parent)
    : QWidget(parent), words_(std::move(words)), caption_(std::move(caption)), terms_(std::move(terms)), faded_(faded) {
    setAccessibleName(words_);
    // Without keyboard focus the menu key would not reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Fits the card to the wider of words and caption. In a row 400 wide the text may run 352; words
// 200 by 18 over a caption 90 by 14 give a card 224 wide and 50 high, with its left edge at 164.
QRectF LogLineCard::cardRect(const QWidget* look, int width, const QString& words, const QString& caption, const QStringList& terms) {
    const Theme& theme = Theme::of(look);
    const double inner = wordsWidth(width);
    const QSizeF wordsBox = wordsSize(words, theme.text.bodyMedium.fontFor(look), inner, 0, bubble_words::markedRanges(words, terms));
    const QSizeF captionBox = wordsSize(caption, theme.text.labelSmall.fontFor(look), inner);
    const double cardWidth = std::max(wordsBox.width(), captionBox.width()) + 24;
    const double height = 8 + wordsBox.height() + 2 + captionBox.height() + 8;
    // At the page's right edge.
    return QRectF(width - cardSide - cardWidth, 4, cardWidth, height);
}

// A row of 600 gives 496, the cap, and one of 400 gives 352. Below 48 the result is negative,
// which wordsSize raises to 1.
double LogLineCard::wordsWidth(int width) { return std::min(cardMaxWidth, width - 2 * cardSide) - 24; }

QSize LogLineCard::sizeHint() const { return QSize(int(cardMaxWidth + 2 * cardSide), heightForWidth(int(cardMaxWidth + 2 * cardSide))); }

int LogLineCard::heightForWidth(int width) const { return heightFor(this, width, words_, caption_, terms_); }

int LogLineCard::heightFor(const QWidget* look, int width, const QString& words, const QString& caption, const QStringList& terms) {
    // The 8 is the 4 above the card, where cardRect puts its top, and as much below it.
    return int(std::ceil(cardRect(look, width, words, caption, terms).height() + 8));
}

void LogLineCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, this, rect(), words_, caption_, terms_, faded_);
}

void LogLineCard::paint(QPainter& painter, const QWidget* look, const QRect& row, const QString& words, const QString& caption,
                        const QStringList& terms, bool faded) {
    const Theme& theme = Theme::of(look);
    const ColorScheme& scheme = theme.scheme;
    painter.save();
    // cardRect counts from the row's own corner, so the painter is moved there first.
    painter.translate(row.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(faded ? 0.6 : 1.0);
    const QRectF card = cardRect(look, row.width(), words, caption, terms);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    painter.fillPath(path, scheme.surfaceContainerHigh.value_or(scheme.surface));
    const QFont wordsFont = theme.text.bodyMedium.fontFor(look);
    const auto marks = bubble_words::markedRanges(words, terms);
    // Measured again for the height that places the caption. The card's inner width is at least
    // the widest line, so the words break where they did in cardRect.
    const QSizeF wordsBox = wordsSize(words, wordsFont, card.width() - 24, 0, marks);
    paintWords(painter, words, wordsFont, QRectF(card.left() + 12, card.top() + 8, card.width() - 24, wordsBox.height()),
               scheme.onSurface, marks, 0, Qt::AlignLeft);
    const QFont captionFont = theme.text.labelSmall.fontFor(look);
    // The box is higher than the caption needs; the words start at its top, so only the clip is
    // affected.
    paintWords(painter, caption, captionFont,
               QRectF(card.left() + 12, card.top() + 8 + wordsBox.height() + 2, card.width() - 24, card.height()),
               theme.mutedText(), {}, 0, Qt::AlignLeft);
    painter.restore();
}

void LogLineCard::contextMenuEvent(QContextMenuEvent* event) {
    emit longPressed();
    event->accept();
}

void LogLineCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu) {
        emit longPressed();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

}  // namespace velto
