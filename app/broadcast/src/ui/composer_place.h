#pragma once
// Where a post being composed is shown: the device's place or a spot picked on the map, seen to
// about 10 km or to about 1 km. The composer shows its section (two buttons, or the place's chip
// and the precision choice) and runs "Add where I am" before a public post. Says changed() on
// every change; its waits end with the sheet.
#include "broadcast/src/models/broadcast_place.h"

#include <QObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class ComposerPlace : public QObject {
    Q_OBJECT
public:
    // `sheet` owns it and is where the pickers, questions and banners open.
    ComposerPlace(std::optional<BroadcastPlace> start, QWidget* sheet);

    const std::optional<BroadcastPlace>& place() const { return place_; }
    bool locating() const { return locating_; }

    // "Add where I am": the device's place, at the precision the place had (10 without one) and
    // without a name; a failure is said and leaves the place.
    QCoro::Task<> here();
    // The map's spot picker, starting at the place.
    void pickSpot();
    void remove();
    // Moving to 1 km asks first while the post reaches beyond friends.
    void setKm(int km, bool beyondZavevid);

    // The place section; `beyondZavevid` tells, at the time of a choice, whom the post reaches.
    QWidget* section(QWidget* parent, std::function<bool()> beyondZavevid);

signals:
    void changed();

private:
    QWidget* placeButtons(QWidget* section);
    void set(std::optional<BroadcastPlace> place);

    QWidget* sheet_;
    std::optional<BroadcastPlace> place_;
    bool locating_ = false;
};

}  // namespace velto
