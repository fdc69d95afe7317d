#pragma once
// The address block of one point: the looked-up address (or "This spot"), the outside maps
// buttons, a copy button and the page's own controls; showPlaceAddress opens it in a bottom
// sheet. The map's tapped point, the friends map, the chat's location dialog and posts show it.
#include "places/src/place_search.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace velto {

class VeltoButton;
class VeltoPanel;

class PlaceAddress : public QWidget {
    Q_OBJECT
public:
    // `actions` are shown under the block's own buttons; the block takes them as children.
    PlaceAddress(MapPoint point, bool lookUp = true, bool inPanel = false, std::vector<QWidget*> actions = {},
                 QWidget* parent = nullptr);

    MapPoint point() const { return point_; }
    // Another point or look-up drops the running look-up; the same ones keep it.
    void setSpot(MapPoint point, bool lookUp);

    bool isLooking() const { return looking_; }
    bool hasStarted() const { return started_; }
    std::optional<FoundPlace> place() const { return place_; }
    // "name, detail" of the found place, else the outside maps link of the point.
    QString copyText() const;
    VeltoButton* copyButton() const { return copy_; }
    VeltoPanel* panel() const { return panel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBlock(QWidget* parent);
    void startLookUp();
    void redraw();
    void copy();

    MapPoint point_;
    bool lookUp_;
    bool inPanel_;
    bool started_ = false;
    bool looking_ = false;
    int generation_ = 0;  // a look-up of an earlier spot is ignored when it ends
    std::optional<FoundPlace> place_;

    VeltoPanel* panel_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QProgressBar* progress_ = nullptr;
    VeltoButton* copy_ = nullptr;
    QLabel* source_ = nullptr;
    QWidget* mapsButtons_ = nullptr;
};

// Opens the address sheet of the point; finishes when it closes. `actions` makes the extra
// controls under the sheet's parent.
QCoro::Task<> showPlaceAddress(const QWidget* context, MapPoint point,
                               std::function<std::vector<QWidget*>(QWidget* sheet)> actions = {}, bool lookUp = true);

}  // namespace velto
