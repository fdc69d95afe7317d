/*
 * Checks which addresses the guard counts as public, and that an allowance opens one host and port
 * and no more. The first test feeds literal addresses straight to isPublic. The second goes
 * through checked() with whole URLs, first without and then with an allowance in the shared list.
 */
#include "platform/src/public_address_guard.h"

#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(PublicAddressGuard, RefusesEveryAddressThatIsNotPublic) {
    struct Case {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        {"93.184.216.34", true},  {"8.8.8.8", true},      {"172.32.0.1", true},   {"2606:4700::1111", true},
        {"127.0.0.1", false},     {"127.8.9.10", false},  {"10.1.2.3", false},    {"172.16.0.1", false},
        {"172.31.255.255", false}, {"192.168.1.1", false}, {"169.254.169.254", false}, {"0.0.0.0", false},
        {"224.0.0.251", false},   {"::1", false},         {"::", false},          {"fe80::1", false},
        {"fd12:3456::1", false},  {"fc00::1", false},     {"ff02::1", false},     {"::ffff:127.0.0.1", false},
        {"::ffff:192.168.0.7", false}, {"::ffff:8.8.4.4", true},
        // Shared address space, protocol assignments, benchmarking, reserved and broadcast.
        {"100.64.0.1", false},    {"100.127.255.255", false}, {"100.63.255.255", true}, {"100.128.0.1", true},
        {"192.0.0.8", false},     {"192.0.1.1", true},    {"198.18.0.1", false},  {"198.19.255.255", false},
        {"198.20.0.1", true},     {"240.0.0.1", false},   {"255.255.255.255", false},
        // IPv6 forms that carry an IPv4 address are judged by it.
        {"64:ff9b::7f00:1", false}, {"64:ff9b::a9fe:a9fe", false}, {"64:ff9b::808:808", true},
        {"2002:7f00:1::1", false}, {"2002:c0a8:101::", false}, {"2002:6440:1::1", false}, {"2002:808:808::1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(PublicAddressGuard::isPublic(QHostAddress(c.address)), c.isPublic) << c.address;
}

static bool guardAllows(const QUrl& url) { return waitForTask(PublicAddressGuard::checked(url)).has_value(); }

TEST(PublicAddressGuard, AllowsOnlyTheExactHostAndPortOfAnAllowance) {
    // allowances is static, so without the restore the entry set below would leak into later
    // tests.
    ScopedRestore restore(PublicAddressGuard::allowances);
    EXPECT_FALSE(guardAllows(QUrl("http://127.0.0.1:8123/a")));
    EXPECT_FALSE(guardAllows(QUrl("http://localhost:8123/a")));
    EXPECT_FALSE(guardAllows(QUrl("https://[::1]/a")));
    EXPECT_TRUE(guardAllows(QUrl("https://93.184.216.34/a")));
    PublicAddressGuard::allowances = {{"127.0.0.1", 8123}};
    EXPECT_TRUE(guardAllows(QUrl("http://127.0.0.1:8123/a")));
    EXPECT_FALSE(guardAllows(QUrl("http://127.0.0.1:8124/a")));
    // Without a port the URL means http's default, 80, which the allowance for 8123 does not
    // cover.
    EXPECT_FALSE(guardAllows(QUrl("http://127.0.0.1/a")));
}
