/*
 * Shows the hints as an overlay that dims the page, rings each control and sets bubbles, badges, a
 * leftover box and a closing pill over it. Showing or resizing the view runs relayout, which
 * stores a fresh layout_ and has placeChildren rebuild the child widgets from it; paintEvent draws
 * the dimming, rings and pointers from the same layout_, so both must change together. A tap on a
 * bubble selects it, while a tap elsewhere or Escape closes the view.
 */
#include "ui/src/overlays/hints_view.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

// Must stay equal to boxLines in hints_layout.cpp, which sizes the box for this many lines plus
// one for the rest.
constexpr int maxBoxLines = 8;

void addShadow(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(veltoShadow(Theme::of(widget), 0.25));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    widget->setGraphicsEffect(shadow);
}

// A rounded plate in the bubble colour; a selected bubble also has a white border.
class Plate : public QWidget {
public:
    // The rectangle is painted 0.75 px inside the widget, half the border's 1.5 px, so that the
    // border is not clipped at the edges.
    Plate(QColor colour, double radius, QWidget* parent) : QWidget(parent), colour_(colour), radius_(radius) {}
    void setRadius(double radius) {
        radius_ = radius;
        update();
    }
    void setBordered(bool bordered) {
        bordered_ = bordered;
        update();
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(bordered_ ? QPen(overlayColours::hintsBorder, 1.5) : Qt::NoPen);
        p.setBrush(colour_);
        p.drawRoundedRect(box, radius_, radius_);
    }
    // The event stays accepted, so a tap on a plate does not travel on to
    // HintsView::mouseReleaseEvent and close the hints, even when onTap is empty.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap) onTap();
    }

private:
    QColor colour_;
    double radius_;
    bool bordered_ = false;
};

QLabel* textIn(QWidget* parent, const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Lets a tap on the words land on the plate behind them, which holds the handler.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The text cut to the lines a bubble shows, with "…" where it is cut.
QString elidedLines(const QString& text, const QFont& font, double width, int lines) {
    const QFontMetricsF metrics(font);
    QString rest = text, out;
    for (int n = 0; n < lines && !rest.isEmpty(); ++n) {
        if (n == lines - 1) {
            out += metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Stopping at one character means each line uses up something, however narrow the width.
        int fit = int(rest.size());
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width) --fit;
        const int space = int(rest.left(fit).lastIndexOf(' '));
        // Cuts just after the last space that fits: if "Swipe to s" fits of "Swipe to skip", fit
        // goes from 10 to 9, the line becomes "Swipe to" and "skip" is carried over. A single long
        // word is cut where it stops fitting.
        if (fit < rest.size() && space > 0) fit = space + 1;
        out += rest.left(fit).trimmed() + (fit < rest.size() ? "\n" : "");
        rest = rest.mid(fit);
    }
    return out;
}

}  // namespace

HintsView::HintsView(std::vector<Hint> hints, QWidget* parent)
    : QWidget(parent), hints_(std::move(hints)), fade_(new WidgetTimer(this)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const ComponentDefaults& c = theme.components;
    // The tooltip colour of the theme wins; the colour scheme's inverse surface and then its
    // onSurface stand in when it is not set.
    bubbleColour_ = c.tooltipBackground.isValid() ? c.tooltipBackground : s.inverseSurface.value_or(s.onSurface);
    textColour_ = s.onInverseSurface.value_or(s.surface);
    bubbleFont_ = c.tooltipText.withWeight(700).font();
    listFont_ = theme.text.bodyMedium.withWeight(600).font();
    // Read once here, whereas relayout reads the insets afresh each time.
    textScale_ = ScreenSettings::of(parent).textScale;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName("Hints");
}

// Without the focus the Escape key would not reach keyPressEvent.
void HintsView::showEvent(QShowEvent*) {
    setFocus(Qt::OtherFocusReason);
    relayout();
}

// Raises the opacity in ten steps: for 200 ms the timer fires every 20 ms, going 0.1, 0.2 and so
// on to 0.9, and the tenth tick drops the effect. Below 10 ms the period stays at 1 ms.
void HintsView::fadeIn(int ms) {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    const int steps = 10;
    auto step = std::make_shared<int>(0);
    fade_->startPeriodic(qMax(1, ms / steps), [this, effect, step] {
        if (++*step >= steps) {
            // The timer is stopped first because removing the effect deletes it, and the callback
            // holds a plain pointer to it.
            fade_->cancel();
            setGraphicsEffect(nullptr);
            return;
        }
        effect->setOpacity(double(*step) / steps);
    });
}

void HintsView::resizeEvent(QResizeEvent*) { relayout(); }

void HintsView::relayout() {
    // Without an area there is nothing to lay out, and the previous layout and children stay as
    // they are.
    if (width() <= 0 || height() <= 0) return;
    const ScreenSettings settings = ScreenSettings::of(this);
    const HintsRoom room{QSizeF(size()), double(settings.insets.top()), double(settings.insets.bottom())};
    const double scale = textScale_;
    auto measureAt = [this, scale](double size) -> MeasureText {
        QFont font = bubbleFont_;
        font.setPixelSize(qMax(1, qRound(size * scale)));
        // The font is captured by value, since the returned function is used after this lambda has
        // ended.
        return [font](const QString& text, std::optional<double> width) { return measureBubbleText(text, font, width); };
    };
    // pixelSize() is -1 for a font set in points, hence the fallback sizes.
    const double bubbleBase = bubbleFont_.pixelSize() > 0 ? bubbleFont_.pixelSize() : 16;
    const double listBase = listFont_.pixelSize() > 0 ? listFont_.pixelSize() : 14;
    layout_ = layoutAtTextSizes(hints_, room, bubbleBase, listBase, measureAt);
    placeChildren();
    update();
}

// Rebuilds everything from layout_. parts_ lists the direct children to delete, whose labels and
// layouts go with them; bubbles_ only points into the same widgets, with one slot per hint and
// null for a leftover. Creation order is stacking order, so badges lie over bubbles and the pill
// over both.
void HintsView::placeChildren() {
    for (QWidget* part : parts_) delete part;
    parts_.clear();
    bubbles_.assign(hints_.size(), nullptr);
    QFont bubbleFont = bubbleFont_;
    // Scaled and rounded just as in relayout's measureAt, so bubbles are drawn at the size they
    // were measured: 12.8 at a scale of 1.25 is 16 px in both.
    bubbleFont.setPixelSize(qMax(1, qRound(layout_.bubbleSize * textScale_)));
    QFont listFont = listFont_;
    listFont.setPixelSize(qMax(1, qRound(layout_.listSize * textScale_)));
    placeBubbles(bubbleFont);
    placeBadges();
    placeLeftoverBox(listFont);
    placePill();
    // The selection outlives a rebuild. If its hint is now a leftover, the index is kept and the
    // border returns once a later layout gives it a bubble again.
    if (selected_ && bubbles_[size_t(*selected_)]) {
        static_cast<Plate*>(bubbles_[size_t(*selected_)])->setBordered(true);
        bubbles_[size_t(*selected_)]->raise();
    }
    // Children added to a parent that is already visible stay hidden until shown.
    for (QWidget* part : parts_) part->show();
}


void HintsView::placeBubbles(const QFont& bubbleFont) {
    for (size_t i = 0; i < layout_.placed.size(); ++i) {
        const PlacedHint& placed = layout_.placed[i];
        if (!placed.bubble) continue;
        auto* bubble = new Plate(bubbleColour_, 12, this);
        bubble->setGeometry(placed.bubble->toAlignedRect());
        auto* column = new QVBoxLayout(bubble);
        const Spacing& gap = Theme::of(this).metrics.spacing;
        column->setContentsMargins(gap.m, gap.xs + gap.xxs, gap.m, gap.xs + gap.xxs);
        // The 24 px and the three lines repeat what measureBubbleText used for the bubble's size;
        // change them together.
        QLabel* words = textIn(bubble, elidedLines(hints_[i].text, bubbleFont, placed.bubble->width() - 24, 3),
                               bubbleFont, textColour_);
        words->setAlignment(Qt::AlignCenter);
        column->addWidget(words);
        addShadow(bubble);
        // The full text, as the visible words may be cut.
        bubble->setAccessibleName(hints_[i].text);
        // select changes only border and stacking. It must not lead to placeChildren, which would
        // delete the plate whose handler is still running.
        bubble->onTap = [this, i] { select(int(i)); };
        bubbles_[i] = bubble;
        parts_.push_back(bubble);
    }

}

// A badge shows the hint's place among the leftovers, not its index: leftovers 2, 5 and 7 get 1, 2
// and 3, the numbers placeLeftoverBox writes too. Those past the eighth still get a badge, though
// the box only counts them.
void HintsView::placeBadges() {
    const std::vector<int> leftovers = layout_.leftovers();
    QFont badgeFont = bubbleFont_;
    badgeFont.setPixelSize(11);
    badgeFont.setWeight(QFont::Bold);
    for (size_t n = 0; n < leftovers.size(); ++n) {
        const QRectF target = layout_.placed[size_t(leftovers[n])].target;
        // Keeps the 20 px badge on screen: in a view 400 wide, a target ending at 400 asks for 386
        // and gets 380.
        const double x = std::clamp(target.right() - 14, 0.0, std::max(width() - 20.0, 0.0));
        const double y = std::clamp(target.top() - 6, 0.0, std::max(height() - 20.0, 0.0));
        auto* badge = new Plate(bubbleColour_, 10, this);
        badge->setBordered(true);
        badge->setGeometry(int(x), int(y), 20, 20);
        QLabel* number = textIn(badge, QString::number(n + 1), badgeFont, textColour_);
        number->setAlignment(Qt::AlignCenter);
        number->setGeometry(0, 0, 20, 20);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        parts_.push_back(badge);
    }

}

void HintsView::placeLeftoverBox(const QFont& listFont) {
    const std::vector<int> leftovers = layout_.leftovers();
    if (layout_.leftoverBox) {
        auto* box = new Plate(bubbleColour_, 12, this);
        box->setGeometry(layout_.leftoverBox->toAlignedRect());
        auto* column = new QVBoxLayout(box);
        const Spacing& gap = Theme::of(this).metrics.spacing;
        column->setContentsMargins(gap.m, gap.s, gap.m, gap.s);
        column->setSpacing(0);
        const double lineWidth = layout_.leftoverBox->width() - 24;
        for (size_t n = 0; n < leftovers.size() && n < size_t(maxBoxLines); ++n) {
            const QString line = QString::number(n + 1) + " · " + hints_[size_t(leftovers[n])].text;
            column->addWidget(textIn(box, QFontMetricsF(listFont).elidedText(line, Qt::ElideRight, lineWidth), listFont,
                                     textColour_));
        }
        // Twelve leftovers give eight lines and "and 4 more".
        if (leftovers.size() > size_t(maxBoxLines))
            column->addWidget(textIn(box, QString("and %1 more").arg(leftovers.size() - maxBoxLines), listFont, textColour_));
        addShadow(box);
        // Taps pass through the box to the view and close it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        parts_.push_back(box);
    }

}

void HintsView::placePill() {
    const Theme& theme = Theme::of(this);
    // The radius starts at 0 because the height is known only from sizeHint, once the icon and the
    // text are in the row.
    auto* pill = new Plate(bubbleColour_, 0, this);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s);
    row->setSpacing(theme.metrics.spacing.s);
    auto* icon = new QLabel(pill);
    icon->setPixmap(VeltoIcons::pixmap("touch_app", 18, textColour_));
    row->addWidget(icon);
    row->addWidget(textIn(pill, "Tap anywhere to close hints", theme.text.bodyMedium.withWeight(600).fontFor(this),
                          textColour_));
    const QSize pillSize = pill->sizeHint();
    const int bottomInset = ScreenSettings::of(this).insets.bottom();
    pill->setGeometry((width() - pillSize.width()) / 2, height() - bottomInset - 16 - pillSize.height(),
                      pillSize.width(), pillSize.height());
    pill->setRadius(pillSize.height() / 2.0);  // semicircular ends
    KitAccessible::markButton(pill);
    pill->setAccessibleName("Tap anywhere to close hints");
    // Needed although the whole view closes on a tap, because a plate keeps the tap to itself.
    pill->onTap = [this] { close(); };
    parts_.push_back(pill);
}

// Null for a leftover, for an index out of range and before the first layout. The pointer holds
// only until the next relayout.
QWidget* HintsView::bubbleOf(int index) const {
    return index >= 0 && index < int(bubbles_.size()) ? bubbles_[size_t(index)] : nullptr;
}

// The old border goes first, so tapping the selected bubble again leaves it selected.
void HintsView::select(int index) {
    if (selected_ && bubbleOf(*selected_)) static_cast<Plate*>(bubbleOf(*selected_))->setBordered(false);
    selected_ = index;
    if (QWidget* bubble = bubbleOf(index)) {
        static_cast<Plate*>(bubble)->setBordered(true);
        bubble->raise();
    }
}

void HintsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), dimming());
    for (const PlacedHint& placed : layout_.placed) {
        p.setPen(QPen(ring(), 1.5));
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 px outside the control, which is where paintPointer ends its line.
        p.drawRoundedRect(placed.target.adjusted(-2, -2, 2, 2), 8, 8);
        if (placed.bubble) paintPointer(p, placed);
    }
}

// Draws a triangle of up to 7 px at the bubble and, over a longer gap, a line from its tip to the
// ring. In the nearest row the gap is 9, from 1 px inside the bubble to 2 px before the target, so
// 2 px of line remain.
void HintsView::paintPointer(QPainter& p, const PlacedHint& placed) const {
    const QRectF bubble = *placed.bubble, target = placed.target;
    QPointF start, end, halfBase;
    const bool vertical = placed.side == HintSide::above || placed.side == HintSide::below;
    if (vertical) {
        // Aims at the target's centre but stays 12 px inside the bubble's ends; the max keeps the
        // bounds in order for a very narrow bubble.
        const double x = std::clamp(target.center().x(), bubble.left() + 12, std::max(bubble.right() - 12, bubble.left() + 12));
        const bool above = placed.side == HintSide::above;
        start = QPointF(x, above ? bubble.bottom() - 1 : bubble.top() + 1);
        end = QPointF(x, above ? target.top() - 2 : target.bottom() + 2);
        halfBase = QPointF(6, 0);
    } else {
        const double y = std::clamp(target.center().y(), bubble.top() + 8, std::max(bubble.bottom() - 8, bubble.top() + 8));
        const bool left = placed.side == HintSide::left;
        start = QPointF(left ? bubble.right() - 1 : bubble.left() + 1, y);
        end = QPointF(left ? target.left() - 2 : target.right() + 2, y);
        halfBase = QPointF(0, 6);
    }
    const QPointF along = end - start;
    const double gap = vertical ? std::abs(along.y()) : std::abs(along.x());
    const double length = std::hypot(along.x(), along.y());
    // With no distance there is no direction to divide out, so the tip falls back to the start.
    const QPointF tip = length > 0 ? start + along / length * std::min(gap, 7.0) : start;
    if (gap > 8) {
        p.setPen(QPen(bubbleColour_, 2));
        p.drawLine(tip, end);
    }
    QPainterPath triangle;
    triangle.moveTo(start - halfBase);
    triangle.lineTo(start + halfBase);
    triangle.lineTo(tip);
    triangle.closeSubpath();
    p.fillPath(triangle, bubbleColour_);
}

// Reached by taps on the bare overlay, the badges and the leftover box, but not by those on
// bubbles or the pill.
void HintsView::mouseReleaseEvent(QMouseEvent*) { close(); }

void HintsView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(event);
}

// Hides QWidget::close, which is not virtual: a call through a QWidget pointer would bypass the
// Navigator.
void HintsView::close() { Navigator::close(this); }

}  // namespace velto
