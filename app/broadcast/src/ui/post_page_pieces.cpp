/*
 * Builds the small widgets that the post page, its replies and its bubble put together. The free
 * functions at the end are the way in: each makes a widget under the given parent and hands it
 * back as a plain Qt type, while the classes that draw or cut for themselves stay private to this
 * code. Fonts, colours and spacing come from the parent's theme. The text and icon buttons fix
 * their ink when they are made, whereas the tonal button and the badge look up their ground again
 * on each paint.
 */
#include "broadcast/src/ui/post_page_pieces.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/fill_painter.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace velto {

namespace {

// The radius is half the height, so a button at its minimum height has fully round ends; a taller
// one keeps corners of 20 and gets straight sides.
constexpr int kButtonHeight = 40, kButtonRadius = 20, kIconButton = 40;

class TonalButton : public QPushButton {
public:
    TonalButton(const QString& label, const QString& icon, QWidget* parent) : QPushButton(label, parent), icon_(icon) {
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::of(parent).text.labelLarge.fontFor(parent));
        setMinimumHeight(kButtonHeight);
        setAccessibleName(label);
    }
    QSize sizeHint() const override {
        const Theme& theme = Theme::of(this);
        const int side = theme.metrics.spacing.l;
        // The three sides are the icon and an equal margin left and right. With a side of 16, a
        // gap of 8 and words 60 wide the hint is 48 + 8 + 60 = 116, and painting then starts at
        // (116 - 16 - 8 - 60) / 2 = 16.
        return {3 * side + theme.metrics.spacing.xs + fontMetrics().horizontalAdvance(text()), kButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        const ColorScheme& s = theme.scheme;
        // Ground and ink are chosen as a pair: a scheme without a secondary container falls back
        // to secondary with onSecondary, and one with a container but no ink for it writes in
        // onSurface.
        const QColor ground = s.secondaryContainer.value_or(s.secondary);
        QColor ink = s.secondaryContainer ? s.onSecondaryContainer.value_or(s.onSurface) : s.onSecondary;
        if (!isEnabled()) ink.setAlphaF(0.38f);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The focus ring is 2 wide and centred on the outline, so it reaches 1 outwards; the
        // rectangle is drawn in by 1 to keep the ring from being cut at the widget's edge.
        p.setPen(hasFocus() ? QPen(s.primary, 2) : Qt::NoPen);
        p.setBrush(isDown() ? ground.darker(110) : ground);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kButtonRadius, kButtonRadius);
        const int side = theme.metrics.spacing.l, gap = theme.metrics.spacing.xs;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Icon and words are centred as one block. When they don't fit, the start stops at 0, so
        // the icon stays whole and only the words are shortened.
        const int start = std::max(0, (width() - side - gap - textWidth) / 2);
        VeltoIcons::paint(p, QRectF(start, (height() - side) / 2.0, side, side), icon_, ink);
        // Text is drawn with the pen, which was last set here for the focus ring or to none at
        // all; the words need their own ink.
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRect(start + side + gap, 0, width() - start - side - gap, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - start - side - gap));
    }

private:
    QString icon_;
};

// "New" on the primary colour, with round ends.
class NewBadge : public QLabel {
public:
    explicit NewBadge(QWidget* parent) : QLabel(parent) {
        const Theme& theme = Theme::of(parent);
        setTextFormat(Qt::PlainText);
        setText(QStringLiteral("New"));
        setAlignment(Qt::AlignCenter);
        theme.text.labelSmall.withWeight(700).withColour(theme.scheme.onPrimary).applyTo(this);
        const int side = theme.metrics.spacing.s, high = theme.metrics.spacing.xxs;
        setContentsMargins(side, high, side, high);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        FillPainter p(this, Theme::of(this).scheme.primary);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        // QLabel opens its own painter on this widget, and Qt allows one at a time, so the
        // ground's painter must end first.
        p.end();
        QLabel::paintEvent(event);
    }
};

// Keeps the whole text apart from what it shows. Each resize cuts afresh from the whole text, so
// words lost at a narrow width return when the label widens; text() gives just the cut version.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(QString text, int lines, QWidget* parent) : QLabel(parent), whole_(std::move(text)), lines_(lines) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(whole_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString cut = clamp(width());
        // New text can make the layout resize the label again; setting it only when the cut
        // differs lets that settle.
        if (cut != text()) setText(cut);
    }

private:
    // Lays the whole text out line by line up to the last line allowed. A line limit of 0 or less
    // is never reached, so the text then stays whole.
    QString clamp(int width) const {
        if (width <= 0) return whole_;
        QTextLayout layout(whole_, font());
        layout.beginLayout();
        int used = 0, start = 0;
        QStringList kept;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            start = line.textStart();
            if (++used == lines_) {
                // One more line is asked for just to learn whether text remains; text that ends
                // exactly on the last allowed line is returned unchanged, without an ellipsis.
                const bool more = layout.createLine().isValid();
                layout.endLayout();
                const QString rest = whole_.mid(start);
                if (!more) return whole_;
                // Everything from the last line's start is squeezed onto that one line. With a
                // limit of 2 and lines "aaa ", "bbb ", "ccc", this keeps "aaa " and elides "bbb
                // ccc …" to the width. The added " …" marks the cut even if the remainder, once
                // its spaces are simplified, would fit.
                return whole_.left(start) + fontMetrics().elidedText(rest.simplified() + QStringLiteral(" …"), Qt::ElideRight, width);
            }
        }
        layout.endLayout();
        return whole_;
    }

    QString whole_;
    int lines_;
};

}  // namespace

QLabel* clampedLabel(const QString& text, int lines, QWidget* parent) { return new ClampedLabel(text, lines, parent); }

QLabel* newBadge(QWidget* parent) { return new NewBadge(parent); }

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QPushButton* postTextButton(const QString& label, const QString& icon, QWidget* parent, std::optional<QColor> ink) {
    const Theme& theme = Theme::of(parent);
    const QColor colour = ink.value_or(theme.scheme.primary);
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(theme.text.labelLarge.fontFor(parent));
    // The icon is a pixmap already painted in this colour, so a later palette change recolours the
    // words but not the icon. An empty icon name leaves a button of words alone.
    if (!icon.isEmpty()) button->setIcon(VeltoIcons::pixmap(icon, theme.metrics.spacing.l, colour));
    button->setMinimumHeight(kButtonHeight);
    QPalette link = button->palette();
    link.setColor(QPalette::ButtonText, colour);
    button->setPalette(link);
    button->setAccessibleName(label);
    return button;
}

QPushButton* postTonalButton(const QString& label, const QString& icon, QWidget* parent) {
    return new TonalButton(label, icon, parent);
}

QToolButton* postIconButton(const QString& icon, const QString& label, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(VeltoIcons::pixmap(icon, theme.metrics.spacing.xl, theme.mutedText()));
    button->setIconSize(QSize(theme.metrics.spacing.xl, theme.metrics.spacing.xl));
    button->setFixedSize(kIconButton, kIconButton);
    button->setAccessibleName(label);
    Tooltip::attach(button, label);
    return button;
}

}  // namespace velto
