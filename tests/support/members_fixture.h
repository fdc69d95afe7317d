#pragma once
// The fixture of the end-to-end tests: the test service program on a free port of 127.0.0.1
// and the devices of members, each a client driver process on a home folder of its own.
// A test names its suite by deriving from it: `class ChatEndToEnd : public MembersFixture {};`.
#include "device_driver.h"
#include "service_process.h"

#include <gtest/gtest.h>
#include <memory>

namespace velto {

// How far member() takes a member before the test begins.
enum class Joined {
    // Signed up, and the device keys settled: others can seal for them and call them, since
    // their device list is published.
    signedUp,
    // Also the chat engine started and its message socket open.
    chatting,
};

class MembersFixture : public testing::Test {
protected:
    void SetUp() override;

    // A device nobody has signed in on yet.
    std::unique_ptr<DeviceDriver> device();
    // A device on `home`, a folder that outlives it.
    std::unique_ptr<DeviceDriver> device(const QString& home);
    // The member `handle` (NewMember::named) on a device of their own; none, after the test
    // has failed with the driver's events, when they did not get that far.
    std::unique_ptr<DeviceDriver> member(const QString& handle, Joined joined = Joined::chatting);

    ServiceProcess service{VELTO_TEST_SERVICE};
};

}  // namespace velto
