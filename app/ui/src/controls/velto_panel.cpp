/*
 * Builds the header and the body box once, then only shows, hides and resizes their parts. The
 * open flag and the body's share of its height are kept apart: setOpen() flips the flag at once
 * and lets a timer move the share after it. redraw() picks the status line from the flag and the
 * content, and ends in resizeBody(), which turns the share into a height. A tap only runs the
 * callback given to the constructor; the panel does not open or close itself.
 */
#include "ui/src/controls/velto_panel.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/controls/velto_badge.h"
#include "ui/src/controls/velto_bevel.h"
#include "ui/src/controls/velto_fold_arrow.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

namespace {
// The tappable header row.
class PanelHeader : public QWidget {
public:
    // Acts on release and only while the pointer is still over the row, so dragging off before
    // letting go cancels the tap.
    explicit PanelHeader(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Joins the check words into rich text, each in its passed or error colour, with muted dots
// between them. The words are escaped, so a "<" in one shows as itself, and an empty list gives an
// empty string.
QString checkWords(const std::vector<std::pair<QString, bool>>& checks, const ColorScheme& s) {
    QStringList parts;
    for (const auto& [word, passed] : checks) {
        parts << QString("<span style=\"color:%1\">%2</span>")
                     .arg((passed ? FixedRoles::status.passed : s.error).name(), word.toHtmlEscaped());
    }
    const QString dot = QString("<span style=\"color:%1\"> · </span>").arg(s.onSurfaceVariant.value_or(s.onSurface).name());
    return parts.join(dot);
}
}  // namespace

// The share starts at its end value, so a panel made open shows its full body without an
// animation. redraw() has to come last, as it touches the header parts and the body box made above
// it.
VeltoPanel::VeltoPanel(VeltoPanelContent content, bool open, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), open_(open), bodyShare_(open ? 1 : 0) {
    timer_ = new WidgetTimer(this);
    auto* inner = new QWidget;
    QVBoxLayout* column = flushColumn(inner);
    // The header is built from content_, since the parameter has been moved from by now.
    column->addWidget(buildHeader(content_, std::move(onTap)));
    bodyBox_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(bodyBox_);
    bodyLayout->setContentsMargins(Theme::of(parent).metrics.padding.panelBody);
    if (content_.body) bodyLayout->addWidget(content_.body);
    column->addWidget(bodyBox_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VeltoBevel(inner, Theme::of(parent).metrics.radius.large, this));
    redraw();
}

// Makes every form of the status line up front (check words, warning line, plain line) and leaves
// it to redraw() to choose between them. It sets the member pointers that redraw() and the setters
// use without a null check, so it must run before them.
QWidget* VeltoPanel::buildHeader(const VeltoPanelContent& content, std::function<void()> onTap) {
    const Theme& theme = Theme::of(parentWidget());
    const ColorScheme& s = theme.scheme;
    const QColor secondary = s.onSurfaceVariant.value_or(s.onSurface);
    header_ = new PanelHeader(std::move(onTap));
    KitAccessible::markButton(header_, true, KitAccessible::Inside::shown);
    header_->setAccessibleName(content.title);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(theme.metrics.padding.panelHeader);
    row->setSpacing(theme.metrics.spacing.m);
    badge_ = new VeltoBadge(content.icon.isEmpty() ? QString("settings") : content.icon, 38);
    badge_->setWarning(content.warning);
    row->addWidget(badge_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    // A long title wraps and is cut rather than widening the card past a narrow window.
    title_ = new ElidedText(content.title, 2);
    title_->setFont(theme.text.titleMedium.withWeight(700).withLetterSpacing(0.2).fontFor(parentWidget()));
    title_->setColour(s.onSurface);
    texts->addWidget(title_);
    checks_ = new QLabel(checkWords(content.checks, s));
    checks_->setTextFormat(Qt::RichText);
    checks_->setWordWrap(true);
    checks_->setFont(theme.text.bodySmall.withWeight(700).fontFor(parentWidget()));
    // Caps the wrapped check words at two lines of this font, so the font has to be set first.
    checks_->setMaximumHeight(2 * checks_->fontMetrics().lineSpacing());
    texts->addWidget(checks_);
    warningLine_ = new QWidget;
    QHBoxLayout* warnRow = flushRow(warningLine_, theme.metrics.spacing.xs);
    warnRow->addWidget(new VeltoIcon("error_outline", 18, s.error), 0, Qt::AlignTop);
    auto* warnText = new ElidedText(content.subtitle, 2);
    warningText_ = warnText;
    warnText->setFont(theme.text.bodySmall.withWeight(700).fontFor(parentWidget()));
    warnText->setColour(s.error);
    warnRow->addWidget(warnText, 1);
    texts->addWidget(warningLine_);
    auto* plain = new ElidedText(content.subtitle, 1);
    plain->setFont(theme.text.bodySmall.fontFor(parentWidget()));
    plain->setColour(secondary);
    plainLine_ = plain;
    plainText_ = plain;
    texts->addWidget(plainLine_);
    row->addLayout(texts, 1);
    if (content.trailing) {
        // A trailing widget takes the arrow's place, and arrow_ then stays null.
        row->addWidget(content.trailing);
    } else {
        arrow_ = new VeltoFoldArrow(open_, 34);
        row->addWidget(arrow_);
    }
    return header_;
}

// Does nothing when the state is unchanged. Otherwise the header changes at once, while the body
// follows over the timer's ticks or, with animations off, jumps straight to its end height.
void VeltoPanel::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    if (arrow_) arrow_->setOpen(open);
    redraw();
    if (!Animations::enabled()) {
        bodyShare_ = open ? 1 : 0;
        resizeBody();
        return;
    }
    // The height changes over 200 ms, anchored at the top.
    timer_->startPeriodic(16, [this] {
        // Each tick moves the share by 0.08, so a full opening takes 13 ticks (12 reach 0.96, the
        // next is clamped to 1), about 208 ms. The direction is read from open_ on each tick, so a
        // change halfway turns back from the current height. The clamp gives exactly 0 or 1, which
        // the equality test below relies on to stop the timer.
        bodyShare_ = qBound(0.0, bodyShare_ + (open_ ? 0.08 : -0.08), 1.0);
        if (bodyShare_ == 0 || bodyShare_ == 1) timer_->cancel();
        resizeBody();
    });
}

// Hides the body only at share 0, so it stays visible while it closes.
void VeltoPanel::resizeBody() {
    showOrHide(bodyBox_, bodyShare_ > 0);
    // Fully open lifts the limit, so the body can grow with its content. Below that the limit is a
    // part of the size hint: a hint of 200 at share 0.4 gives 80.
    if (bodyShare_ >= 1) bodyBox_->setMaximumHeight(QWIDGETSIZE_MAX);
    else bodyBox_->setMaximumHeight(int(bodyBox_->sizeHint().height() * bodyShare_));
}

void VeltoPanel::redraw() {
    const bool closed = !open_;
    const bool hasChecks = !content_.checks.empty();
    const bool hasSubtitle = !content_.subtitle.isEmpty();
    showOrHide(checks_, closed && hasChecks);
    // Closed, the check words win over the subtitle, which shows only when there are none. Open,
    // the subtitle shows only as a warning. So a closed card with checks and a warning shows just
    // the checks, and opening it brings up the warning line.
    const bool subtitleShown = !(closed && hasChecks) && (closed || content_.warning) && hasSubtitle;
    showOrHide(warningLine_, subtitleShown && content_.warning);
    showOrHide(plainLine_, subtitleShown && !content_.warning);
    header_->setAccessibleDescription(open_ ? "expanded" : "collapsed");
    resizeBody();
}

// Asks for visibility relative to the panel, so the answer holds even before the panel itself is
// on screen. The words are returned plain, without the markup of checkWords().
QString VeltoPanel::statusText() const {
    if (checks_->isVisibleTo(this)) {
        QStringList words;
        for (const auto& check : content_.checks) words << check.first;
        return words.join(" · ");
    }
    if (warningLine_->isVisibleTo(this) || plainLine_->isVisibleTo(this)) return content_.subtitle;
    return {};
}

// Updates both lines, as either may be the one shown. The redraw is needed because a change
// between empty and non-empty text can show or hide the line.
void VeltoPanel::setSubtitle(const QString& subtitle) {
    if (subtitle == content_.subtitle) return;
    content_.subtitle = subtitle;
    warningText_->setText(subtitle);
    plainText_->setText(subtitle);
    redraw();
}

void VeltoPanel::setTitle(const QString& title) {
    if (title == content_.title) return;
    content_.title = title;
    title_->setText(title);
    header_->setAccessibleName(title);
}

bool VeltoPanel::showsWarningLine() const { return warningLine_->isVisibleTo(this); }

bool VeltoPanel::bodyShown() const { return bodyBox_->isVisibleTo(this); }

}  // namespace velto
