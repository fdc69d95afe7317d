// The test service program and two client drivers, each its own process.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

class Drivers : public MembersFixture {};

TEST_F(Drivers, TwoDriversAgainstTheServiceProgramStartAndQuit) {
    auto alice = device();
    auto bob = device();
    EXPECT_TRUE(alice->ready());
    EXPECT_TRUE(bob->ready());

    alice->process().send("fly away");
    const std::optional<Json> error = alice->process().waitForEvent("error");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(json::text(*error, "message"), "unknown command: fly");

    alice->quit();
    bob->quit();
}

}  // namespace
}  // namespace velto
