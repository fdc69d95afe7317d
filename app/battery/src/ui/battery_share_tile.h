#pragma once
// The switches for one friend: share my battery with them, and, while shared, whether they also
// see it charging. A switch moves at once; a change the service refuses flips it back.
#include <QString>
#include <QWidget>

class QLabel;

namespace velto {

class BatteryShares;
class ToggleSwitch;

class BatteryShareTile : public QWidget {
    Q_OBJECT
public:
    BatteryShareTile(BatteryShares& shares, qint64 userId, QString name, QWidget* parent = nullptr);
    BatteryShareTile(qint64 userId, QString name, QWidget* parent = nullptr);

    ToggleSwitch* shareSwitch() const { return share_; }
    // Null while the battery is not shared with them.
    ToggleSwitch* chargingSwitch() const { return chargingRow_->isHidden() ? nullptr : charging_; }

private:
    void redraw();
    QWidget* switchRow(const QString& icon, const QString& title, const QString& words, ToggleSwitch* toggle);

    BatteryShares& shares_;
    qint64 userId_;
    QString name_;
    ToggleSwitch* share_ = nullptr;
    ToggleSwitch* charging_ = nullptr;
    QWidget* chargingRow_ = nullptr;
};

}  // namespace velto
