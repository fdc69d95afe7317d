#pragma once
// How ready this device is to be found: what the platform tells of its permissions and
// background limits, the checks that list them and the warning box above the find-device list,
// and the own profile's "Lost Device" card that opens the find-device page. This platform tells
// nothing: every fact stays unset, so no check, problem or warning shows.
#include "ui/src/controls/velto_fold_card.h"

#include <QObject>
#include <QWidget>
#include <optional>

namespace velto {

class AppLifecycle;
class VeltoFindDevice;

class FindDeviceHealth : public QObject {
    Q_OBJECT
public:
    struct Facts {
        std::optional<bool> locationAllowed;
        std::optional<bool> locationAlways;
        std::optional<bool> notificationsAllowed;
        std::optional<bool> batteryUnrestricted;
        std::optional<bool> backgroundRestricted;
        std::optional<bool> dndAccess;
    };

    explicit FindDeviceHealth(AppLifecycle& lifecycle);
    static FindDeviceHealth& instance();

    const Facts& facts() const { return facts_; }
    // Re-reads the facts from the platform: nothing to read on this one.
    void refresh();
    bool anyProblem() const;
    // A platform's reading of the facts; tests set them by hand.
    void setFacts(Facts facts);

signals:
    void changed();

private:
    Facts facts_;
};

// One row of the checks: a passed check, an information row or a problem with its button.
struct FindDeviceCheckRow {
    enum class Kind { check, info, problem };
    Kind kind = Kind::check;
    QString title;
    QString explanation;
    QString button;
    enum class Action { none, locationAccess, notificationAccess, batterySettings, dndAccess };
    Action action = Action::none;
    bool operator==(const FindDeviceCheckRow&) const = default;
};

// The rows for these facts and switches, top to bottom.
QList<FindDeviceCheckRow> findDeviceCheckRows(const FindDeviceHealth::Facts& facts, bool findOn, bool ringOn,
                                              bool problemsOnly);

class FindDeviceChecks : public QWidget {
    Q_OBJECT
public:
    FindDeviceChecks(FindDeviceHealth& health, VeltoFindDevice& find, bool problemsOnly = false, QWidget* parent = nullptr);

private:
    void redraw();
    QWidget* rowOf(const FindDeviceCheckRow& row);

    FindDeviceHealth& health_;
    VeltoFindDevice& find_;
    bool problemsOnly_;
    QWidget* rows_ = nullptr;
};

class FindDeviceProblemsBox : public QWidget {
    Q_OBJECT
public:
    FindDeviceProblemsBox(FindDeviceHealth& health, VeltoFindDevice& find, QWidget* parent = nullptr);

private:
    void redraw();

    FindDeviceHealth& health_;
    VeltoFindDevice& find_;
    QWidget* box_ = nullptr;
};

// The own profile's "Lost Device" card. Its warning mark is read when the card is made: this
// platform never raises a problem, so it never changes while the card is shown.
class FindDeviceCard : public VeltoFoldCard {
    Q_OBJECT
public:
    static inline const QString foldKey = QStringLiteral("zavevid.profile.lost_device");

    FindDeviceCard(FindDeviceHealth& health, QString foldKey, QString title, QWidget* parent = nullptr);
};

}  // namespace velto
