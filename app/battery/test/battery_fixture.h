#pragma once
// Robin signed in on this device against the in-process test service, with Sam and Kim to share
// the battery with, and a battery whose reading the test sets.
#include "battery/src/battery_shares.h"
#include "battery/src/battery_state.h"

#include "app/account/test/member_test_support.h"

namespace velto::testing_support {

class FakeBattery : public BatteryState {
public:
    std::optional<BatteryReading> read() const override { return reading; }
    void change(std::optional<BatteryReading> next) {
        reading = next;
        emit changed();
    }
    std::optional<BatteryReading> reading = BatteryReading{80, PowerState::discharging};
};

class BatteryTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        otherMember(samId, "sam");
        otherMember(kimId, "kim");
        robinId = signUp("robin");
        shares = std::make_unique<BatteryShares>(*account, prefs, newClient());
    }
    void TearDown() override {
        shares.reset();
        SignedInTest::TearDown();
    }
    // What the service keeps of Robin's shares.
    Json serviceShares() { return service.store("battery")[std::to_string(robinId)]["shares"]; }
    QString keptCopy() const { return prefs.getText("velto_battery.shares").value_or(QString()); }

    FakeBattery battery;
    std::unique_ptr<BatteryShares> shares;
    qint64 samId = 0;
    qint64 kimId = 0;
    qint64 robinId = 0;
};

}  // namespace velto::testing_support
