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
    };
    for (const Case& c : cases) EXPECT_EQ(PublicAddressGuard::isPublic(QHostAddress(c.address)), c.isPublic) << c.address;
}

TEST(PublicAddressGuard, AllowsOnlyTheExactHostAndPortOfAnAllowance) {
    ScopedRestore restore(PublicAddressGuard::allowances);
    EXPECT_FALSE(waitForTask(PublicAddressGuard::allows(QUrl("http://127.0.0.1:8123/a"))));
    EXPECT_FALSE(waitForTask(PublicAddressGuard::allows(QUrl("http://localhost:8123/a"))));
    EXPECT_FALSE(waitForTask(PublicAddressGuard::allows(QUrl("https://[::1]/a"))));
    EXPECT_TRUE(waitForTask(PublicAddressGuard::allows(QUrl("https://93.184.216.34/a"))));
    PublicAddressGuard::allowances = {{"127.0.0.1", 8123}};
    EXPECT_TRUE(waitForTask(PublicAddressGuard::allows(QUrl("http://127.0.0.1:8123/a"))));
    EXPECT_FALSE(waitForTask(PublicAddressGuard::allows(QUrl("http://127.0.0.1:8124/a"))));
    EXPECT_FALSE(waitForTask(PublicAddressGuard::allows(QUrl("http://127.0.0.1/a"))));
}
