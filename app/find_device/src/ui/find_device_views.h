#pragma once
// Small views of the find-device page: a row of its device list, a device's pin on its maps and
// the banner of a friend's locate session.
#include "find_device/src/find_records.h"
#include "find_device/src/locate_zavevid.h"
#include "map/src/map_pin.h"
#include "toolkit_core/src/timestamp.h"

#include <QWidget>
#include <functional>

namespace velto {

// A row of the device list: tapping anywhere on it ticks or unticks the device.
class DeviceRow : public QWidget {
public:
    DeviceRow(bool ticked, std::function<void()> onTap, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool ticked_;
    std::function<void()> onTap_;
};

// A device's pin: its time (and, with `withTitle`, its title) over a location mark.
MapPin devicePin(const FoundDevice& device, bool withTitle, Timestamp now);
// The banner of a friend's locate session, whose "End now" ends it and closes `page`.
QWidget* sessionBanner(LocateZavevid& locate, const LocateRequest& session, QWidget* page, QWidget* parent);

}  // namespace velto
