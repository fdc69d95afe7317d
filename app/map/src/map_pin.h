#pragma once
// One pin of VeltoMapView: a marker centred on its point that shows what the page gives it
// (a member's picture, a thumbnail), with an accuracy circle from 15 m on.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velto {

struct MapPin {
    static constexpr double circleFrom = 15;  // metres

    std::optional<double> accuracy;  // metres
    std::optional<double> width;     // `size` when absent
    std::optional<double> height;    // `size` when absent
    bool fit = true;                 // the camera fit includes it
    QString id;                      // the marker's key; part of the fit key
    double latitude = 0;
    double longitude = 0;
    // Makes what the marker shows, under the marker.
    std::function<QWidget*(QWidget* parent)> child;
    double size = 40;
    std::function<void()> onTap;
    QString name;  // what a screen reader says for the marker

    bool hasCircle() const { return accuracy && *accuracy >= circleFrom; }
};

}  // namespace velto
