/*
 * Turns a list of places with counts into a pie, a legend and a tap test, all read from one folded
 * slice list. The chart folds its entries once for the theme, hands the slices to the disc and
 * builds a legend row for each. Taps on the disc and on a row end in the same pick callback, which
 * filters out what can't be picked. A theme change folds the entries again and pushes the new
 * colours to the disc and the swatches, and a resize settles the height and chooses between column
 * and side by side.
 */
#include "device_contacts/src/ui/geo_pie_chart.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace velto {

namespace {

constexpr int kSwatch = 14;
constexpr double kSwatchRadius = 2;
constexpr int kPickChevron = 18;
constexpr double kSeparatorWidth = 2;

// The small rounded square of a slice's colour in the legend.
class LegendSwatch : public QWidget {
public:
    LegendSwatch(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(kSwatch, kSwatch); }
    void setColour(QColor colour) {
        // Compared as 8-bit RGBA, so the same shade held in another colour format causes no
        // repaint.
        if (colour.rgba() == colour_.rgba()) return;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        FillPainter painter(this, colour_);
        painter.drawRoundedRect(QRectF(rect()), kSwatchRadius, kSwatchRadius);
    }

private:
    QColor colour_;
};

// Gives 0 for an empty list; the painter and the tap test both stop on that before they divide by
// the sum.
int sumOf(const QList<GeoSlice>& slices) {
    int sum = 0;
    for (const GeoSlice& slice : slices) sum += slice.count;
    return sum;
}

}  // namespace

// Slice i takes colour i, so the order matters. Both lists hold eight colours, which keeps the
// number of folded slices the same across a theme change; followTheme relies on that to match
// swatches by position.
QList<QColor> geoSliceColours(Brightness brightness) {
    if (brightness == Brightness::dark)
        return {opaqueRgb(0x3987E5), opaqueRgb(0xD95926), opaqueRgb(0x199E70), opaqueRgb(0xC98500),
                opaqueRgb(0xD55181), opaqueRgb(0x008300), opaqueRgb(0x9085E9), opaqueRgb(0xE66767)};
    return {opaqueRgb(0x2A78D6), opaqueRgb(0xEB6834), opaqueRgb(0x1BAF7A), opaqueRgb(0xEDA100),
            opaqueRgb(0xE87BA4), opaqueRgb(0x008300), opaqueRgb(0x4A3AA7), opaqueRgb(0xE34948)};
}

QColor geoOtherColour(Brightness brightness) {
    return brightness == Brightness::dark ? opaqueRgb(0x6F6F68) : opaqueRgb(0x8A8A84);
}

// Keeps the order it is given and does not sort, so the caller decides which places come first.
// With ten entries and eight colours, the first eight keep their labels and the counts of the
// ninth and tenth are added up as "Other". With eight entries or fewer and a colour for each, the
// rest is 0 and no "Other" appears.
QList<GeoSlice> foldToTopEight(const QList<PieSlice>& entries, const QList<QColor>& colours, const QColor& other) {
    QList<GeoSlice> slices;
    const qsizetype own = std::min<qsizetype>({entries.size(), colours.size(), 8});
    for (qsizetype i = 0; i < own; ++i) slices.append({entries[i].label, entries[i].count, colours[i]});
    int rest = 0;
    for (qsizetype i = own; i < entries.size(); ++i) rest += entries[i].count;
    if (rest > 0) slices.append({QStringLiteral("Other"), rest, other});
    return slices;
}

// 1 of 300 is 0.33 and reads "<1%", 5 of 8 is 62.5 and reads "63%", and a count of 0 reads "0%".
// Each share is rounded by itself, so three equal thirds read 33% each and add up to 99. A total
// of 0 is divided as 1.
QString geoPercent(int count, int total) {
    const double p = count * 100.0 / std::max(total, 1);
    if (p > 0 && p < 1) return QStringLiteral("<1%");
    return QString::number(qint64(std::round(p))) + QStringLiteral("%");
}

std::optional<QString> geoSliceAt(QPointF position, const QList<GeoSlice>& slices, double side) {
    const int sum = sumOf(slices);
    if (sum <= 0) return std::nullopt;
    const double radius = side / 2;
    const double dx = position.x() - radius;
    const double dy = position.y() - radius;
    // Comparing squares spares the root; a point exactly on the rim still counts as inside.
    if (dx * dx + dy * dy > radius * radius) return std::nullopt;
    // With y growing downwards, atan2 runs clockwise from three o'clock, and the quarter turn
    // added moves zero to the top. Only the top left quarter comes out negative and is wrapped. In
    // a pie of side 100, the point (100, 50) gives a quarter turn; with counts 1 and 3 the first
    // slice ends right there and takes it.
    double angle = std::atan2(dy, dx) + M_PI / 2;
    if (angle < 0) angle += 2 * M_PI;
    double end = 0;
    for (const GeoSlice& slice : slices) {
        end += slice.count * 2 * M_PI / sum;
        if (end >= angle) return slice.label;
    }
    // Rounding can leave the summed ends a hair below a full turn, so a point just left of the top
    // goes to the last slice. The list can't be empty here, as the sum is above 0.
    return slices.last().label;
}

// --- the disc ------------------------------------------------------------------------------

GeoPie::GeoPie(double side, std::function<void(QPointF)> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setFixedSize(qRound(side), qRound(side));
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

bool GeoPie::shouldRepaint(const QList<GeoSlice>& before, const QColor& separatorBefore, const QList<GeoSlice>& after,
                           const QColor& separatorAfter) {
    // The slices are compared in order by label, count and colour, so a mere change of order also
    // repaints.
    return separatorBefore.rgba() != separatorAfter.rgba() || before != after;
}

void GeoPie::setLook(QList<GeoSlice> slices, QColor separator) {
    if (!shouldRepaint(slices_, separator_, slices, separator)) return;
    slices_ = std::move(slices);
    separator_ = separator;
    update();
}

void GeoPie::paintEvent(QPaintEvent*) {
    // Counted before the early return, so a paint of an empty pie counts too.
    ++paints_;
    const int sum = sumOf(slices_);
    if (sum <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(width(), height()) / 2.0;
    const QPointF centre = QRectF(rect()).center();
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(Qt::NoPen);
    // Qt's angles run anticlockwise from three o'clock in sixteenths of a degree.
    double start = 90;
    // A negative sweep goes clockwise. Counts 1 and 3 give a first wedge from 90 degrees over -90,
    // then one from 0 over -270. The start is carried on unrounded, so the rounding to sixteenths
    // doesn't add up from wedge to wedge.
    for (const GeoSlice& slice : slices_) {
        const double sweep = slice.count * 360.0 / sum;
        painter.setBrush(slice.colour);
        // A lone slice is the whole disc and needs no start or end angle.
        if (slices_.size() == 1) {
            painter.drawEllipse(disc);
        } else {
            painter.drawPie(disc, qRound(start * 16), -qRound(sweep * 16));
        }
        start -= sweep;
    }
    // The separators come after all the wedges, so that no wedge paints over half of a line. A
    // single slice has no boundary to mark.
    if (slices_.size() < 2) return;
    painter.setPen(QPen(separator_, kSeparatorWidth));
    // Radians here, with y downwards: the top is minus a quarter turn and growing angles run
    // clockwise, the opposite sense to the wedge angles above.
    double angle = -M_PI / 2;
    for (const GeoSlice& slice : slices_) {
        painter.drawLine(centre, centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)));
        angle += slice.count * 2 * M_PI / sum;
    }
}

void GeoPie::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton) onTap_(event->position());
    QWidget::mouseReleaseEvent(event);
}

// --- the chart -----------------------------------------------------------------------------

GeoPieChart::GeoPieChart(QList<PieSlice> entries, int total, double side, std::function<void(const QString&)> onTap,
                         QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), side_(side), onTap_(std::move(onTap)) {
    const Theme& theme = Theme::of(parent);
    // Must come first: the disc, its spoken name and the legend rows are all built from these
    // slices.
    slices_ = foldFor(theme);
    const auto pick = [this](const QString& label) {
        if (selectable(label)) onTap_(label);
    };

    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    // The chart gives its own height for a width, in the arrangement that width takes.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(theme.metrics.spacing.l);
    // Stays empty when the caller takes no taps, and the disc then shows no hand cursor.
    std::function<void(QPointF)> tapPie;
    if (onTap_)
        tapPie = [this, pick](QPointF point) {
            // Reads the slices at the time of the tap, not a copy from construction.
            if (const std::optional<QString> label = geoSliceAt(point, slices_, side_)) pick(*label);
        };
    pie_ = new GeoPie(side, tapPie, this);
    pie_->setLook(slices_, separatorOf(theme));
    // The shares spoken and shown are of the caller's total, while the wedges divide the sum of
    // the slices. Slices of 30 and 20 with a total of 100 read 30% and 20%, yet fill three fifths
    // and two fifths of the disc.
    QStringList spoken;
    for (const GeoSlice& slice : slices_)
        spoken << slice.label + QStringLiteral(" ") + geoPercent(slice.count, total);
    pie_->setAccessibleName(spoken.join(QStringLiteral(", ")));
    KitAccessible::markPicture(pie_);
    layout_->addWidget(pie_, 0, Qt::AlignHCenter | Qt::AlignTop);

    auto* legend = legend_ = new QWidget(this);
    QVBoxLayout* rows = flushColumn(legend, theme.metrics.spacing.xxs);
    for (const GeoSlice& slice : slices_) rows->addWidget(legendRow(slice, total, pick, legend, theme));
    // Keeps the rows together at the top when the pie beside them is taller.
    rows->addStretch();
    layout_->addWidget(legend, 1);
    connect(&Theme::changes(), &Listenable::changed, this, &GeoPieChart::followTheme);
}

// A slice's swatch, name, count and share; a row that can be picked says so and ends in a chevron.
QWidget* GeoPieChart::legendRow(const GeoSlice& slice, int total, const std::function<void(const QString&)>& pick,
                                QWidget* legend, const Theme& theme) {
    const bool canPick = selectable(slice.label);
    const QString percent = geoPercent(slice.count, total);
    // The label is copied into the callback, since the slice belongs to a list that a theme change
    // replaces.
    auto* row = new TapBand(canPick ? std::function<void()>([pick, label = slice.label] { pick(label); })
                                    : std::function<void()>(),
                            legend);
    if (canPick) {
        KitAccessible::markButton(row);
        row->setAccessibleName(slice.label + QStringLiteral(", ") + QString::number(slice.count) +
                               QStringLiteral(", ") + percent);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    line->setSpacing(theme.metrics.spacing.s);
    auto* swatch = new LegendSwatch(slice.colour, row);
    // Pushed in slice order, the order in which followTheme hands out the new colours.
    swatches_.push_back(swatch);
    line->addWidget(swatch);
    auto* name = new ElidedText(slice.label, 1, row);
    name->setFont(theme.text.bodyMedium.fontFor(row));
    name->setColour(theme.scheme.onSurface);
    line->addWidget(name, 1);
    auto* count = new QLabel(QString::number(slice.count), row);
    theme.text.bodyMedium.withWeight(600).withColour(theme.scheme.onSurface).applyTo(count);
    line->addWidget(count);
    auto* share = new QLabel(percent, row);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(share);
    line->addWidget(share);
    if (canPick) line->addWidget(new VeltoIcon(QStringLiteral("chevron_right"), kPickChevron, theme.mutedText(), row));
    return row;
}

QList<GeoSlice> GeoPieChart::foldFor(const Theme& theme) const {
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    return foldToTopEight(entries_, geoSliceColours(brightness), geoOtherColour(brightness));
}

QColor GeoPieChart::separatorOf(const Theme& theme) {
    return theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface);
}

void GeoPieChart::followTheme() {
    // The same places and counts in the other column's colours: the tap test reads the same slices.
    const Theme& theme = Theme::of(this);
    slices_ = foldFor(theme);
    pie_->setLook(slices_, separatorOf(theme));
    // The list holds plain widget pointers because the swatch class is local to this file; the
    // cast holds as legendRow adds nothing else. A swatch already destroyed reads as null and is
    // passed over.
    for (qsizetype i = 0; i < slices_.size() && i < qsizetype(swatches_.size()); ++i)
        if (swatches_[size_t(i)]) static_cast<LegendSwatch*>(swatches_[size_t(i)].data())->setColour(slices_[i].colour);
}

// With a pie of 160 and a legend of 200, a width of 400 gives 200, the taller of the two, while
// 379 stacks them as 160 plus the gap plus 200. The gap must stay the spacing that arrange sets
// for the column.
int GeoPieChart::heightForWidth(int width) const {
    const int legend = legend_->sizeHint().height();
    if (width >= sideBySideFrom) return std::max(pie_->height(), legend);
    return pie_->height() + Theme::of(this).metrics.spacing.l + legend;
}

// Only the pie sets the minimum, so the legend doesn't stop the chart from being made narrower.
QSize GeoPieChart::minimumSizeHint() const { return pie_->size(); }

QSize GeoPieChart::sizeHint() const {
    const int width = std::max(pie_->width(), legend_->sizeHint().width());
    return {width, heightForWidth(width)};
}

bool GeoPieChart::sideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

void GeoPieChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void GeoPieChart::arrange(int width) {
    const Theme& theme = Theme::of(this);
    const bool side = width >= sideBySideFrom;
    // Settled here, where the width is known: the column around the chart keeps its height.
    const int height = heightForWidth(width);
    // Setting the height can bring another resize event. At the same width the height then already
    // matches, so the second pass changes nothing and the resizing ends.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    // The constructor starts with the direction, spacing and alignment of the column, so a chart
    // that begins narrow can leave here without setting them.
    if (side == sideBySide()) return;
    layout_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(side ? theme.metrics.spacing.xl : theme.metrics.spacing.l);
    layout_->setAlignment(pie_, side ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace velto
