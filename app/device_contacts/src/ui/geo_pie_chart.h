#pragma once
// A share of contacts by place as a pie with a legend: the first eight places get a slice and a
// colour of their own, the rest is folded into "Other". Where the caller allows it, a tap on a
// slice or a legend row picks that place ("Other" never). The contacts-by-area-code card draws
// its countries and the regions of one country with it.
#include "device/src/contact_geography.h"
#include "device_contacts/src/models/contact_colour.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;

namespace velto {

struct Theme;

struct GeoSlice {
    QString label;
    int count = 0;
    QColor colour;
    bool operator==(const GeoSlice& other) const {
        return label == other.label && count == other.count && colour.rgba() == other.colour.rgba();
    }
};

// The eight slice colours and the colour of "Other" on a theme of that brightness.
QList<QColor> geoSliceColours(Brightness brightness);
QColor geoOtherColour(Brightness brightness);

// The first entries, one per colour, then "Other" with the sum of the rest when that is above 0.
QList<GeoSlice> foldToTopEight(const QList<PieSlice>& entries, const QList<QColor>& colours, const QColor& other);
// "<1%" above 0 and below 1, else the percent rounded half away from zero; of a total of at least 1.
QString geoPercent(int count, int total);
// The slice under a point of a pie of that side (0 at the top, clockwise); none outside the disc
// or when the counts add up to nothing. A point on a boundary belongs to the earlier slice.
std::optional<QString> geoSliceAt(QPointF position, const QList<GeoSlice>& slices, double side);

// The disc: wedges from the top clockwise with thin separators between them.
class GeoPie : public QWidget {
    Q_OBJECT
public:
    GeoPie(double side, std::function<void(QPointF)> onTap, QWidget* parent = nullptr);
    // Repaints only when the slices or the separator colour differ from the last ones.
    void setLook(QList<GeoSlice> slices, QColor separator);
    static bool shouldRepaint(const QList<GeoSlice>& before, const QColor& separatorBefore,
                              const QList<GeoSlice>& after, const QColor& separatorAfter);
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<GeoSlice> slices_;
    QColor separator_;
    std::function<void(QPointF)> onTap_;
    int paints_ = 0;
};

class GeoPieChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 380;

    GeoPieChart(QList<PieSlice> entries, int total, double side, std::function<void(const QString&)> onTap = {},
                QWidget* parent = nullptr);

    const QList<GeoSlice>& slices() const { return slices_; }
    GeoPie* pie() const { return pie_; }
    bool sideBySide() const;
    bool selectable(const QString& label) const { return onTap_ && label != QStringLiteral("Other"); }

    // The height at a width, in the arrangement that width gives.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QWidget* legendRow(const GeoSlice& slice, int total, const std::function<void(const QString&)>& pick, QWidget* legend,
                       const Theme& theme);
    QList<GeoSlice> foldFor(const Theme& theme) const;
    static QColor separatorOf(const Theme& theme);
    // A switch of the theme folds the slices again in its colours.
    void followTheme();

    QList<PieSlice> entries_;
    QList<GeoSlice> slices_;
    double side_;
    std::function<void(const QString&)> onTap_;
    GeoPie* pie_ = nullptr;
    QWidget* legend_ = nullptr;
    QBoxLayout* layout_ = nullptr;
    std::vector<QPointer<QWidget>> swatches_;
};

}  // namespace velto
