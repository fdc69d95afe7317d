/*
 * Builds a sideways-scrolling strip of round, painted buttons and turns presses into proposed
 * looks. A press computes a new look from look_ and passes it to onChanged_, but leaves look_ and
 * the check marks alone; they change when the owner calls setLook, which stores the look and runs
 * refresh. Changes made in the make-up sheet take the same path through report. The buttons sit in
 * one vector in the order of allFaceFilters, shifted by one for the leading entry, and refresh
 * relies on that order. Thumbnails are rendered on demand while painting and kept per button.
 */
#include "face_filters/src/ui/face_filter_tray.h"

#include "face_filters/src/face_painter.h"
#include "face_filters/src/face_shape.h"
#include "face_filters/src/ui/makeup_sheet.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextLayout>

namespace velto {

namespace {

// A full-size circle of 64 leaves 6 pixels free on either side of the 76-pixel column.
constexpr int columnWidth = 76;
constexpr int circleArea = 64;
constexpr int selectedDiameter = 64;
constexpr int plainDiameter = 52;
constexpr int iconSize = 24;
constexpr int labelSize = 12;
constexpr double dimmedOpacity = 0.4;

// One column of the tray: a round picture over the label; a single checkable button for
// keyboards and screen readers, named by its label.
class FilterButton : public QAbstractButton {
public:
    using Content = std::function<void(QPainter&, const QRectF&)>;

    FilterButton(QString label, Content content, QWidget* parent) : QAbstractButton(parent), content_(std::move(content)) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(columnWidth, FaceFilterTray::height - Theme::of(parent).metrics.spacing.s);
    }

    // The tray decides the checked state; a press only asks.
    void nextCheckState() override {}

protected:
    // The circle grows to its chosen size, or shrinks back, over 140 ms.
    void checkStateSet() override {
        const double target = isChecked() ? selectedDiameter : plainDiameter;
        // Without animation, or while hidden, the final size is set at once. The timer is
        // cancelled first because one still running from an earlier change would go on writing
        // towards its old target.
        if (!Animations::enabled() || !isVisible()) {
            timer_->cancel();
            diameter_ = target;
            update();
            return;
        }
        // Starting from the current diameter rather than the resting one lets a change of mind
        // halfway turn round without a jump.
        const double from = diameter_;
        elapsedMs_ = 0;
        timer_->startPeriodic(16, [this, from, target] {
            elapsedMs_ += 16;
            // Clamped because 140 is no multiple of 16: the ninth tick stands at 144 ms and would
            // overshoot. Growing from 52 to 64, the fifth tick gives t = 80 / 140 = 0.57 and a
            // diameter of about 58.9.
            const double t = std::min(1.0, elapsedMs_ / 140.0);
            diameter_ = from + (target - from) * t;
            if (t >= 1) timer_->cancel();
            update();
        });
    }

    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        const QColor primary = theme.scheme.primary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The faces page disables the tray while there is no face to put a look on.
        if (!isEnabled()) painter.setOpacity(dimmedOpacity);
        const bool selected = isChecked();
        const double diameter = diameter_;
        // Centred in the column's width and in the circle area, not in the whole button, so the
        // label stays put while the circle changes size. A diameter of 52 starts at (12, 6), one
        // of 64 at (6, 0).
        const QRectF circle((width() - diameter) / 2, (circleArea - diameter) / 2, diameter, diameter);
        QPainterPath round;
        round.addEllipse(circle);
        QColor tint = primary;
        tint.setAlphaF(0.08f);
        painter.fillPath(round, tint);
        // The clip must end before the label is drawn: the label lies below the circle and would
        // be cut away entirely.
        painter.save();
        painter.setClipPath(round);
        content_(painter, circle);
        painter.restore();
        QColor ring = primary;
        if (!selected) ring.setAlphaF(0.4f);
        const double ringWidth = selected ? 3 : 1.5;
        painter.setPen(QPen(ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the ellipse is pulled in by half the ring width; the ring
        // then stays inside the circle, and at full size the button's top edge doesn't cut it.
        painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
        if (hasFocus()) {
            painter.setPen(QPen(primary, 1, Qt::DotLine));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        drawLabel(painter, theme, selected);
    }

private:
    // Centred, at most two lines, the second elided.
    void drawLabel(QPainter& painter, const Theme& theme, bool selected) {
        const QFont font = theme.text.bodySmall.withSize(labelSize).withWeight(selected ? 700 : 400).fontFor(this);
        painter.setFont(font);
        painter.setPen(theme.scheme.onSurface);
        const QFontMetricsF metrics(font);
        const double top = circleArea + theme.metrics.spacing.xs;
        const double lineWidth = width() - 2 * theme.metrics.spacing.xxs;
        QTextLayout layout(text(), font);
        layout.beginLayout();
        QStringList lines;
        // The layout decides where the text breaks. A label that fits on one line gets an invalid
        // second line, which ends the loop with a single entry.
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(lineWidth);
            const QString rest = text().mid(line.textStart());
            // The second line takes all the remaining text, not just what the layout put there, so
            // that eliding can show that more follows. The first is trimmed because the space at
            // the break would push it off centre.
            lines.append(n == 1 ? metrics.elidedText(rest, Qt::ElideRight, lineWidth) : text().mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter.drawText(QRectF(0, top + double(i) * metrics.height(), width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                             lines[i]);
        }
    }

    Content content_;
    WidgetTimer* timer_ = new WidgetTimer(this);
    // The diameter painted now, which lies between the plain and selected sizes while the timer
    // runs.
    double diameter_ = plainDiameter;
    int elapsedMs_ = 0;
};

// The theme is looked up at each paint, so the colour follows a theme change. The context pointer
// is kept in the returned function and has to outlive the button that paints with it; the tray
// passes itself, the ancestor of its buttons.
FilterButton::Content iconContent(QString icon, std::function<QColor(const Theme&)> colour, const QWidget* context) {
    return [icon = std::move(icon), colour = std::move(colour), context](QPainter& painter, const QRectF& circle) {
        const QRectF box(circle.center() - QPointF(iconSize / 2.0, iconSize / 2.0), QSizeF(iconSize, iconSize));
        VeltoIcons::paint(painter, box, icon, colour(Theme::of(context)));
    };
}

}  // namespace

QImage faceFilterThumbnail(FaceFilter filter, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const FaceShape shape = slotOf(filter) == FaceSlot::head ? FaceShape::sample(rect) : FaceShape::sample(rect, 0.41, 0.29);
    QPainter canvas(&image);
    paintSampleFace(canvas, shape);
    // Painted over the sample face with the same shape, so the look lands on the features just
    // drawn. The strength of 1.0 matches the top end of the make-up sheet's slider.
    paintFaceLook(canvas, shape, FaceLook({filter}, FaceLook::defaultLip, 1.0));
    return image;
}

FaceFilterTray::FaceFilterTray(FaceLook look, Changed onChanged, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), onChanged_(std::move(onChanged)) {
    setFixedHeight(height);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    const int gap = Theme::of(parent).metrics.spacing.xs;
    row->setContentsMargins(gap, gap, gap, 0);
    row->setSpacing(gap);

    // None has to be the first entry of buttons_, since refresh finds the filter buttons from
    // index 1 on.
    none_ = new FilterButton(QStringLiteral("None"),
                             iconContent(QStringLiteral("block"), [](const Theme& theme) { return theme.mutedText(); }, this), strip);
    connect(none_, &QAbstractButton::clicked, this, [this] { report(look_.cleared()); });
    buttons_.push_back(none_);
    for (FaceFilter filter : allFaceFilters()) {
        // The cache is shared through a pointer because the painting function is a const, copyable
        // callable: copies use the same image, and it can be replaced from inside. It starts as a
        // null image of size 0 x 0, which differs from the circle's size, so the first paint
        // renders it.
        auto thumbs = std::make_shared<QImage>();
        auto* button = new FilterButton(
            label(filter),
            [filter, thumbs](QPainter& painter, const QRectF& circle) {
                // Rounded to whole pixels, so a growing circle renders a new thumbnail when its
                // rounded size changes, then settles on one that later paints reuse.
                const QSize size = circle.size().toSize();
                // Drawn once per size, so scrolling the strip repaints from the picture.
                if (thumbs->size() != size) *thumbs = faceFilterThumbnail(filter, size);
                painter.drawImage(circle.topLeft(), *thumbs);
            },
            strip);
        // look_ is read at the press, not when the button is made, so the toggle applies to the
        // look last handed in by setLook.
        connect(button, &QAbstractButton::clicked, this, [this, filter] { report(look_.toggled(filter)); });
        buttons_.push_back(button);
    }
    adjust_ = new FilterButton(QStringLiteral("Adjust"),
                               iconContent(QStringLiteral("tune"), [](const Theme& theme) { return theme.scheme.primary; }, this), strip);
    connect(adjust_, &QAbstractButton::clicked, this, [this] {
        // Copied at the press, so the sheet starts from the look the tray shows then. Later
        // changes come back through report like any other press.
        const FaceLook start = look_;
        startOwnedTask(this, QStringLiteral("make-up sheet"), [this, start] {
            return showMakeupSheet(this, start, guardedCallback(this, [this](const FaceLook& changed) { report(changed); }));
        });
    });
    // Undoes the constructor's setting: this button opens something and has no chosen state to
    // show.
    adjust_->setCheckable(false);
    buttons_.push_back(adjust_);
    for (QAbstractButton* button : buttons_) row->addWidget(button);
    // The resizable strip widens to fill a broad viewport; the stretch takes the spare width and
    // keeps the buttons together at the left.
    row->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar under the labels: the wheel turns the strip sideways, and Tab brings a button into view.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel events over the strip reach the viewport, not the scroll area itself, so the filter
    // sits there.
    scroll->viewport()->installEventFilter(this);
    scroll_ = scroll;
    scroll->setAccessibleName(QStringLiteral("Face filters"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    refresh();
}

bool FaceFilterTray::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first, so scroll_ is read for wheel events alone and not for events that
    // arrive before it is set.
    if (event->type() != QEvent::Wheel || watched != scroll_->viewport()) return QWidget::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Touchpads may give exact pixels; otherwise the angle is halved, so a usual wheel notch of
    // 120 moves the strip 60 pixels.
    const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 2 : wheel->pixelDelta();
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // A real sideways movement wins over a vertical one. Turning the wheel down gives a negative
    // delta, and subtracting it moves the strip towards its end; the scroll bar clamps the value
    // at both ends.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    return true;
}

// Doesn't call report, and setChecked emits no clicked signal, so an owner can call this from
// inside its onChanged_ without starting a loop.
void FaceFilterTray::setLook(FaceLook look) {
    look_ = std::move(look);
    refresh();
}

void FaceFilterTray::report(const FaceLook& look) {
    if (onChanged_) onChanged_(look);
}

void FaceFilterTray::refresh() {
    none_->setChecked(look_.isNone());
    const QList<FaceFilter> all = allFaceFilters();
    // Filter i belongs to button i + 1: the first filter is at index 1, behind None. A button
    // inserted among the filters would shift the marks.
    for (qsizetype i = 0; i < all.size(); ++i) buttons_[std::size_t(i) + 1]->setChecked(look_.has(all[i]));
    adjust_->setVisible(look_.hasMakeup());
    for (QAbstractButton* button : buttons_) button->update();
}

}  // namespace velto
