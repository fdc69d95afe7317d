// The test service program and two client drivers, each its own process.
#include "driver_process.h"
#include "service_process.h"
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(Drivers, TwoDriversAgainstTheServiceProgramStartAndQuit) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());

    QTemporaryDir homeA, homeB;
    DriverProcess alice(VELTO_CLIENT_DRIVER), bob(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(alice.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(bob.start(service.baseUrl(), homeB.path()));
    alice.send("start");
    bob.send("start");
    EXPECT_TRUE(alice.waitForEvent("ready").has_value()) << alice.standardError().constData();
    EXPECT_TRUE(bob.waitForEvent("ready").has_value()) << bob.standardError().constData();

    alice.send("fly away");
    const std::optional<Json> error = alice.waitForEvent("error");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(json::text(*error, "message"), "unknown command: fly");

    alice.send("quit");
    bob.send("quit");
    EXPECT_EQ(alice.waitForExit(), 0);
    EXPECT_EQ(bob.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
