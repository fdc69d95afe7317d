#pragma once
// What the command area and the listening of a device card ask of the page they sit on: the
// devices it shows, the notes it keeps on each card, a redraw, and the asks sent in the
// member's own name or in a friend's session. The find-device page is the one host; a test
// may drive the two with one of its own.
#include "find_device/src/find_records.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class FindCardHost {
public:
    // What the card's tasks and timers belong to and its dialogs open over.
    virtual QWidget& page() = 0;
    virtual bool ownDevices() const = 0;
    virtual std::optional<FoundDevice> deviceById(qint64 deviceId) const = 0;
    virtual QString titleOf(qint64 deviceId) const = 0;
    virtual void note(qint64 deviceId, const QString& text, bool ok) = 0;
    virtual void redraw() = 0;
    // Reads the devices again.
    virtual void reload() = 0;
    virtual QCoro::Task<FindAsk> askNow(qint64 deviceId, QString command, std::optional<double> volume, bool wait) = 0;
    virtual QCoro::Task<FindAsk> followNow(qint64 askId) = 0;

protected:
    ~FindCardHost() = default;
};

}  // namespace velto
