// Device keys end to end: one test service and four client drivers, A1 and A2 (two devices of
// the member A), A3 (a third device of A that nobody approves) and B. Texts sealed on one device
// open on every listed device of the recipient and the sender and nowhere else; new devices
// join through an approval code or a key backup; a forged bundle, an older device list and a
// changed identity are refused.
#include "driver_process.h"
#include "service_process.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>

namespace velto {
namespace {

const QString lockedText = QStringLiteral("🔒 Locked for your other devices: it cannot be opened on this one.");

// One device: a driver with its own home folder.
struct Device {
    explicit Device(const QString& serviceUrl) : driver(VELTO_CLIENT_DRIVER) {
        EXPECT_TRUE(driver.start(serviceUrl, home.path()));
    }

    // Sends the command and answers its event; on an error event (or none) the test fails.
    Json ask(const QString& line, const QString& event) {
        driver.send(line);
        const auto answer = driver.waitForEvent(event);
        EXPECT_TRUE(answer) << line.toStdString() << "\n" << dump() << driver.standardError().constData();
        return answer.value_or(Json::object());
    }
    // The message of the error event that the command ends with.
    QString refusal(const QString& line) {
        driver.send(line);
        const auto error = driver.waitForEvent("error");
        EXPECT_TRUE(error) << line.toStdString() << "\n" << dump();
        return error ? json::text(*error, "message") : QString();
    }
    void restart() {
        driver.send("restart");
        ASSERT_TRUE(driver.waitForEvent("restarted"));
    }
    std::string dump() const {
        std::string all;
        for (const Json& event : driver.events()) all += json::dump(event).toStdString() + "\n";
        return all;
    }

    QTemporaryDir home;
    DriverProcess driver;
};

QString sealFor(qint64 to, const QString& text) {
    return QStringLiteral("seal ") + json::dump(Json{{"to", to}, {"text", text.toStdString()}});
}
QString openFrom(qint64 from, const QString& sealed) {
    return QStringLiteral("open ") + json::dump(Json{{"text", sealed.toStdString()}, {"from", from}});
}
QString withCode(const QString& command, const QString& code) {
    return command + ' ' + json::dump(Json{{"code", code.toStdString()}});
}

class DeviceKeysEndToEnd : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    std::unique_ptr<Device> device() { return std::make_unique<Device>(service.baseUrl()); }
    qint64 signUp(Device& device, const QString& name) {
        const Json answer = device.ask(
            "signup " + json::dump(Json{{"email", (name + "@example.com").toStdString()},
                                        {"name", name.toStdString()},
                                        {"password", "pw of " + name.toStdString()},
                                        {"handle", name.toStdString()}}),
            "signed_in");
        return json::integerOr(answer, "userId");
    }
    Json signIn(Device& device, const QString& name) {
        device.ask("signin " + json::dump(Json{{"handle", name.toStdString()},
                                               {"password", "pw of " + name.toStdString()}}),
                   "signed_in");
        return device.ask("keys", "keys");
    }

    ServiceProcess service{VELTO_TEST_SERVICE};
};

TEST_F(DeviceKeysEndToEnd, SealedTextsReachListedDevicesOnlyAndRefuseForgeriesNewIdentitiesAndRollbacks) {
    auto a1 = device();
    auto b = device();
    const qint64 a = signUp(*a1, "ana");
    const qint64 bId = signUp(*b, "ben");
    EXPECT_TRUE(json::flag(a1->ask("keys", "keys"), "hasAccountKeys"));

    const QString hello = json::text(a1->ask(sealFor(bId, "hello ben"), "sealed"), "sealed");
    EXPECT_TRUE(hello.startsWith("BWE2E1 "));
    EXPECT_EQ(json::text(b->ask(openFrom(a, hello), "opened"), "text"), "hello ben");

    // Two more devices of ana wait for approval.
    auto a2 = device();
    auto a3 = device();
    EXPECT_TRUE(json::flag(signIn(*a2, "ana"), "needsApproval"));
    EXPECT_TRUE(json::flag(signIn(*a3, "ana"), "needsApproval"));
    const QString a2Code = json::text(a2->ask("approval_code", "approval_code"), "code");
    ASSERT_TRUE(a2Code.startsWith("BWAPPROVE1 "));

    // ben slips his own bundle into the new device's queue: it is refused and dropped.
    b->ask(withCode("forge_bundle", a2Code), "forged");
    const Json forged = a2->ask("collect", "collected");
    EXPECT_FALSE(json::flag(forged, "kept"));
    EXPECT_TRUE(json::flag(forged, "needsApproval"));
    EXPECT_EQ(json::text(a2->ask(openFrom(a, hello), "opened"), "text"), lockedText);

    // ana's first device approves it; it then opens what was sealed before it existed.
    EXPECT_TRUE(a1->ask(withCode("approve", a2Code), "approved")["failure"].is_null());
    const Json collected = a2->ask("collect", "collected");
    EXPECT_TRUE(json::flag(collected, "kept"));
    EXPECT_FALSE(json::flag(collected, "needsApproval"));
    EXPECT_EQ(json::text(a2->ask(openFrom(a, hello), "opened"), "text"), "hello ben");
    EXPECT_EQ(json::text(a3->ask(openFrom(a, hello), "opened"), "text"), lockedText);

    // A backup under ana's own PIN lets the third device in, with the right PIN only.
    a1->ask(R"(save_backup {"pin": "2468", "ownPin": true})", "keys");
    const Json wrong = a3->ask(R"(restore_backup {"pin": "1357"})", "restored");
    EXPECT_EQ(json::text(wrong, "failure"), "That PIN doesn't open the backup.");
    EXPECT_FALSE(json::flag(wrong, "hasAccountKeys"));
    const Json right = a3->ask(R"(restore_backup {"pin": "2468"})", "restored");
    EXPECT_TRUE(right["failure"].is_null()) << json::dump(right).toStdString();
    EXPECT_TRUE(json::flag(right, "hasAccountKeys"));
    EXPECT_EQ(json::text(a3->ask(openFrom(a, hello), "opened"), "text"), "hello ben");

    // ben starts again with a new identity: ana must accept it before she can seal for him.
    b->ask("start_again", "keys");
    a1->restart();
    EXPECT_EQ(a1->refusal(sealFor(bId, "still you?")),
              "sealed: This person's security key changed. Check it's really them, then accept it to send.");
    a1->ask("accept_identity " + json::dump(Json{{"with", bId}}), "keys");
    const QString accepted = json::text(a1->ask(sealFor(bId, "welcome back"), "sealed"), "sealed");
    EXPECT_EQ(json::text(b->ask(openFrom(a, accepted), "opened"), "text"), "welcome back");

    // ben sees ana's newest list; when the service hands him an older one he refuses it.
    b->restart();
    const QString toAna = json::text(b->ask(sealFor(a, "hi ana"), "sealed"), "sealed");
    EXPECT_EQ(json::text(a3->ask(openFrom(bId, toAna), "opened"), "text"), "hi ana");
    ASSERT_TRUE(service.control("/test/device-list/previous", Json{{"userId", a}}));
    b->restart();
    EXPECT_EQ(b->refusal(sealFor(a, "hi again")), "sealed: An old list of their devices was given.");
}

}  // namespace
}  // namespace velto
