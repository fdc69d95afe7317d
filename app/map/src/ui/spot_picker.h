#pragma once
// The full-page spot picker: the member searches a place or taps the map, may name the place,
// and confirms with "Use this spot". The post composer asks for a spot through pickMapSpot.
#include "places/src/place_search.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/page_frame.h"

#include <QMetaType>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace velto {

class MapController;
class TextController;
class VeltoMapView;

struct MapSpot {
    double latitude = 0;
    double longitude = 0;
    QString name;  // trimmed; "" when none

    bool operator==(const MapSpot&) const = default;
};

class SpotPickerPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr int nameLimit = 120;
    static constexpr double pinZoom = 15;
    static constexpr double placeZoom = 16;
    static constexpr double worldZoom = 2;

    explicit SpotPickerPage(std::optional<MapSpot> start, QWidget* parent = nullptr);

    std::optional<MapPoint> pin() const { return pin_; }
    VeltoMapView* map() const { return map_; }
    QAbstractButton* useButton() const { return use_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* searchField() const;
    bool isSearching() const { return searching_; }
    std::optional<std::vector<FoundPlace>> results() const { return results_; }

    // What "Use this spot" closes the page with.
    MapSpot chosen() const;
    void search();
    void goTo(const FoundPlace& place);
    void dropPin(MapPoint point);

private:
    QWidget* buildSearchRow();
    VeltoAppBar* titleBar();
    void buildResultsPanel();
    void showResults();
    void refreshPin();

    std::optional<MapPoint> pin_;
    TextController* searchText_;
    bool searching_ = false;
    std::optional<std::vector<FoundPlace>> results_;
    MapController* controller_;
    VeltoMapView* map_ = nullptr;
    QAbstractButton* use_ = nullptr;
    QToolButton* arrow_ = nullptr;
    QWidget* spinner_ = nullptr;
    QFrame* resultsPanel_ = nullptr;
    QVBoxLayout* resultsList_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* help_ = nullptr;
};

// Opens the picker over the current page; none when the member leaves without confirming.
// Without a spot it starts on the current fix when one comes within `fixWait`.
inline constexpr std::chrono::seconds fixWait{8};
QCoro::Task<std::optional<MapSpot>> pickMapSpot(const QWidget* context, std::optional<MapSpot> spot = std::nullopt);

}  // namespace velto

Q_DECLARE_METATYPE(velto::MapSpot)
