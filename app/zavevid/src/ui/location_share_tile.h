#pragma once
// The location row of another member's page: whether the two share their locations both ways,
// and the one action that moves it on (ask, say yes, cancel the ask, or stop), with "View map"
// while they share.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QObject;

namespace velto {

class MutualLocations;

// Runs a yes (`agree`) or a stop for the member on behalf of `owner`; the banner to show: the
// agreement's own sentence, else `success`, else the service's refusal or "Could not reach the
// service.". None when `owner` went away meanwhile.
QCoro::Task<std::optional<QString>> runLocationAction(QObject* owner, MutualLocations& locations, qint64 userId, bool agree,
                                                      QString name, QString success);

class LocationShareTile : public QWidget {
    Q_OBJECT
public:
    // Hook slot: opens the map on that member; no "View map" while it is empty.
    struct Hooks {
        std::function<void(QWidget* context, qint64 userId)> openLocation;
        VELTO_HOOK_FIELDS(openLocation)
    };
    static inline Hooks hooks;

    LocationShareTile(MutualLocations& locations, qint64 userId, QString name, QWidget* parent = nullptr);

    QString subtitle() const;
    // The action button's label, empty while the action runs.
    QString actionLabel() const;
    bool busy() const { return busy_; }
    QCoro::Task<> act();

private:
    void redraw();

    MutualLocations& locations_;
    qint64 userId_;
    QString name_;
    bool busy_ = false;
    QLabel* subtitle_;
    QWidget* actions_;
    QString actionLabel_;
    // What the buttons were last made for.
    struct Shown {
        bool busy, withMap, filled;
        QString label;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace velto
