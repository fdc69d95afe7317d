/*
 * Builds the two banners shown over the composer, one for editing a line and one for replying to
 * it, and works out the reply banner's wording. The wording is a plain function of the line and a
 * few facts, apart from the widgets, and its result is handed to ReplyBanner through Parts. Both
 * banners share the close button and the painting helper, and they change nothing themselves: a
 * press goes out through a callback or a signal. ReplyBanner keeps just its two colours for
 * painting; the texts live in its labels.
 */
#include "chat_ui/src/page/composer/composer_banners.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The tip doubles as the accessible name, as the button shows no text that a screen reader could
// read out.
QToolButton* closeButton(const QString& tip, const QColor& ink, std::function<void()> onPress, QWidget* parent) {
    auto* close = new QToolButton(parent);
    close->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 20, ink)));
    close->setAutoRaise(true);
    close->setToolTip(tip);
    close->setAccessibleName(tip);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QToolButton::clicked, parent, [onPress] { onPress(); });
    return close;
}

void paintEdged(QWidget* widget, const QColor& background, const QColor& edge) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(widget->rect()), 12, 12);
    // Must be set before the two fills: it cuts both to the rounded shape, so the straight edge
    // strip follows the corners of radius 12 instead of sticking out.
    painter.setClipPath(clip);
    painter.fillRect(widget->rect(), background);
    // Drawn over the background, 3 pixels wide. The banners add the same 3 to their left margin so
    // that the content keeps its distance from the strip; change both together.
    painter.fillRect(QRect(0, 0, 3, widget->height()), edge);
}

}  // namespace

// The reply's own audience is looked at first, then the line's. With audience "pair" and author
// "You" the title is "Replying privately to yourself". With an empty audience, a line for "staff"
// and a group admin replying, it becomes "Replying publicly to yourself".
ReplyBannerWords replyBannerWords(const ChatLine& line, const ReplyBannerFacts& facts) {
    QString lead = QStringLiteral("Replying to");
    if (facts.audience == QLatin1String("pair") || facts.audience == QLatin1String("private"))
        lead = QStringLiteral("Replying privately to");
    else if (line.extras().audience == QLatin1String("staff") && facts.groupAdmin)
        lead = QStringLiteral("Replying publicly to");
    const QString author = facts.author == QLatin1String("You") ? QStringLiteral("yourself") : facts.author;

    ReplyBannerWords words;
    words.title = lead + QLatin1Char(' ') + author;
    // A note needs a group and something out of the ordinary: a chosen audience, or an admin
    // answering a staff line in public. An ordinary reply in a group gets none. The last branch
    // serves the public answer, where the note warns that their post becomes visible along with
    // the reply.
    if (facts.inGroup && (!facts.audience.isEmpty() || (line.extras().audience == QLatin1String("staff") && facts.groupAdmin))) {
        if (facts.audience == QLatin1String("pair"))
            words.note = QStringLiteral("Only you two see it");
        else if (facts.audience == QLatin1String("private"))
            words.note = QStringLiteral("Only they and the admins see it");
        else
            words.note = QStringLiteral("Everyone in the group sees their post and your reply");
    }
    const QString said = VeltoChat::wordsFor(line);
    // A line that yields no words still needs something to stand for it in the banner.
    words.words = said.isEmpty() ? QStringLiteral("Message") : said;
    return words;
}

// The line is read only for its status while the banner is built and is not kept, so a later
// change of status does not alter the title.
EditBanner::EditBanner(const ChatLine& line, std::function<void()> onStop, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onPrimaryContainer.value_or(theme.scheme.onSurface);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.m + 3, theme.metrics.spacing.s, theme.metrics.spacing.xs,
                            theme.metrics.spacing.s);
    row->setSpacing(theme.metrics.spacing.m);
    row->addWidget(new VeltoIcon(QStringLiteral("edit"), 20, theme.scheme.primary, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(line.status == ChatStatus::scheduled ? QStringLiteral("Editing your delayed message")
                                                                  : QStringLiteral("Editing your message"),
                             this);
    theme.text.titleSmall.withWeight(700).withColour(ink).applyTo(title);
    column->addWidget(title);
    auto* words = new QLabel(QStringLiteral("Change it below, then press Send to save it."), this);
    words->setWordWrap(true);
    theme.text.bodySmall.withColour(ink).applyTo(words);
    column->addWidget(words);
    row->addLayout(column, 1);
    row->addWidget(closeButton(QStringLiteral("Stop editing"), ink, std::move(onStop), this), 0, Qt::AlignTop);
}

void EditBanner::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    paintEdged(this, theme.scheme.primaryContainer.value_or(theme.scheme.surface), theme.scheme.primary);
}

ReplyBanner::ReplyBanner(Parts parts, QWidget* parent)
    : QWidget(parent), background_(parts.background), edge_(parts.edge) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.m + 3, theme.metrics.spacing.s, theme.metrics.spacing.xs,
                            theme.metrics.spacing.s);
    auto* column = new QVBoxLayout;
    column->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(parts.words.title, this);
    title->setObjectName(QStringLiteral("replyTitle"));
    theme.text.titleSmall.withWeight(700).withColour(ink).applyTo(title);
    column->addWidget(title);
    // The label is left out altogether when there is no note, so no empty row takes up space.
    if (parts.words.note) {
        auto* note = new QLabel(*parts.words.note, this);
        theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(ink)).applyTo(note);
        column->addWidget(note);
    }
    auto* words = new QLabel(this);
    words->setWordWrap(true);
    theme.text.bodyMedium.withColour(ink).applyTo(words);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(words->font());
    const QString said = parts.words.words;
    // Line breaks and runs of blanks are first reduced to single blanks, because the cut treats
    // the text as one long line. Its budget is 640 pixels, two lines of 320. The metrics come from
    // the label's font after the theme was applied; taken earlier, they would measure another
    // font.
    const QString firstTwo = metrics.elidedText(said.simplified(), Qt::ElideRight, 2 * 320);
    words->setText(firstTwo);
    // The label wraps to its real width, so the height is limited to two lines as well, with 2
    // pixels to spare.
    words->setMaximumHeight(2 * metrics.lineSpacing() + 2);
    column->addWidget(words);
    // Three cases: unset shows no chip, true shows it selected as "Reply self-destructs", and
    // false shows it unselected as "Reply stays".
    if (parts.selfDestructs) {
        const bool on = *parts.selfDestructs;
        auto* chip = new Chip(on ? QStringLiteral("Reply self-destructs") : QStringLiteral("Reply stays"), true, this);
        chip->setSelected(on);
        chip->setLeading(VeltoIcons::glyph(QStringLiteral("local_fire_department")), VeltoIcons::font(16));
        chip->setAccessibleName(chip->label());
        // Connected after setSelected, so setting the starting state does not send
        // selfDestructsChanged. From then on the chip's changes are passed straight on to whoever
        // listens to the banner.
        connect(chip, &Chip::selectedChanged, this, &ReplyBanner::selfDestructsChanged);
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    row->addWidget(closeButton(QStringLiteral("Cancel the reply"), ink, [this] { emit cancelled(); }, this), 0,
                   Qt::AlignTop);
}

void ReplyBanner::paintEvent(QPaintEvent*) { paintEdged(this, background_, edge_); }

}  // namespace velto
