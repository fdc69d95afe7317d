/*
 * Checks how LocalNetwork picks the address a guest can dial, from a Wi-Fi answer and a list of
 * adapters. The first two tests feed literal data to the static functions choose, isPrivate and
 * isVirtual, so the machine they run on has no say. The other two go through currentAddress, which
 * reads LocalNetwork::source. That source is static and shared, so the test that replaces it has
 * to put it back before the next one reads the real adapters.
 */
#include "session_share/src/services/transport/local_network.h"

#include "link_test_support.h"
#include "toolkit_core/src/hooks.h"

#include <QHostAddress>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velto {
namespace {

using testing_support::watch;

TEST(LocalNetwork, ChoosesTheAddressAGuestCanDial) {
    struct Case {
        const char* name;
        std::optional<QString> wifi;
        QList<NetworkAdapter> adapters;
        // nullopt is expected where no adapter is left to choose from: the list is empty, or it
        // holds only virtual names, even when their addresses are private ones.
        std::optional<QString> expected;
    };
    // Loses to a usable Wi-Fi address in the first row and wins in the next three.
    const NetworkAdapter wired{QStringLiteral("Ethernet"), {QStringLiteral("192.168.1.20")}};
    const std::vector<Case> cases = {
        {"wifi wins", QStringLiteral("192.168.0.7"), {wired}, QStringLiteral("192.168.0.7")},
        {"wifi 0.0.0.0: the adapters decide", QStringLiteral("0.0.0.0"), {wired}, QStringLiteral("192.168.1.20")},
        {"empty wifi", QString(), {wired}, QStringLiteral("192.168.1.20")},
        {"virtual switch passed over",
         std::nullopt,
         {{QStringLiteral("vEthernet (Default Switch)"), {QStringLiteral("172.20.0.1")}}, wired},
         QStringLiteral("192.168.1.20")},
        {"10.x before 172.16-31.x on one adapter",
         std::nullopt,
         {{QStringLiteral("eth0"), {QStringLiteral("172.17.0.5"), QStringLiteral("10.1.2.3")}}},
         QStringLiteral("10.1.2.3")},
        {"only 172.16.5.4: second pass", std::nullopt, {{QStringLiteral("Ethernet"), {QStringLiteral("172.16.5.4")}}},
         QStringLiteral("172.16.5.4")},
        {"only 172.32.0.1: not private, still the first address", std::nullopt,
         {{QStringLiteral("Ethernet"), {QStringLiteral("172.32.0.1")}}}, QStringLiteral("172.32.0.1")},
        {"public address after a private one elsewhere", std::nullopt,
         {{QStringLiteral("eth0"), {QStringLiteral("8.8.4.4")}}, {QStringLiteral("eth1"), {QStringLiteral("10.0.0.9")}}},
         QStringLiteral("10.0.0.9")},
        {"first adapter with any address", std::nullopt,
         {{QStringLiteral("eth0"), {}}, {QStringLiteral("eth1"), {QStringLiteral("8.8.4.4")}}}, QStringLiteral("8.8.4.4")},
        {"tailscale and vpn never used", std::nullopt,
         {{QStringLiteral("Tailscale"), {QStringLiteral("10.64.0.1")}}, {QStringLiteral("Corp VPN"), {QStringLiteral("192.168.9.9")}}},
         std::nullopt},
        {"linux bridge never chosen", std::nullopt,
         {{QStringLiteral("virbr0"), {QStringLiteral("192.168.122.1")}},
          {QStringLiteral("br-5f2a"), {QStringLiteral("172.18.0.1")}},
          {QStringLiteral("docker0"), {QStringLiteral("172.17.0.1")}},
          {QStringLiteral("enp3s0"), {QStringLiteral("172.16.1.4")}}},
         QStringLiteral("172.16.1.4")},
        {"no adapters", std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalNetwork::choose(c.wifi, c.adapters), c.expected) << c.name;
}

TEST(LocalNetwork, PrivateRangesAndVirtualNames) {
    for (const char* address : {"10.0.0.1", "192.168.1.1", "172.16.0.1", "172.31.255.255"})
        EXPECT_TRUE(LocalNetwork::isPrivate(QString::fromLatin1(address))) << address;
    // A second part that is no number, and an empty string, must give false and not throw.
    for (const char* address : {"172.15.0.1", "172.32.0.1", "172.x.0.1", "11.0.0.1", "192.169.0.1", "8.8.8.8", ""})
        EXPECT_FALSE(LocalNetwork::isPrivate(QString::fromLatin1(address))) << address;
    // Case must not matter: TAILSCALE here, Tailscale in the table above.
    for (const char* name : {"vEthernet (WSL)", "Hyper-V Virtual", "VirtualBox Host-Only", "VMware Network Adapter",
                             "docker0", "Loopback Pseudo-Interface", "Bluetooth Network", "TAILSCALE", "ZeroTier One",
                             "OpenVPN", "virbr0", "veth12ab", "br-0a1b", "tun0", "tap3", "wg0"})
        EXPECT_TRUE(LocalNetwork::isVirtual(QString::fromLatin1(name))) << name;
    // The match has to tell eth0 from veth12ab, which contains the same letters.
    for (const char* name : {"Ethernet", "Wi-Fi", "eth0", "enp3s0", "wlan0", "wlp2s0"})
        EXPECT_FALSE(LocalNetwork::isVirtual(QString::fromLatin1(name))) << name;
}

TEST(LocalNetwork, AFailingSourceGivesNoneOrTheOtherAnswer) {
    // The guard covers the later assignment to source.adapters too, and still works when an ASSERT
    // leaves the test early.
    ScopedRestore restore(LocalNetwork::source, NetworkSource{
        [] () -> std::optional<QString> { throw std::runtime_error("no wifi service"); },
        [] { return QList<NetworkAdapter>{{QStringLiteral("eth0"), {QStringLiteral("10.0.0.2")}}}; }});
    auto address = watch(LocalNetwork::currentAddress());
    ASSERT_TRUE(address->done);
    EXPECT_EQ(*address->value, QStringLiteral("10.0.0.2"));

    // The Wi-Fi source still throws, so now both fail. That must end as a result without an
    // address, not as an error: the outer optional is set and the inner one is empty.
    LocalNetwork::source.adapters = []() -> QList<NetworkAdapter> { throw std::runtime_error("no adapters"); };
    auto none = watch(LocalNetwork::currentAddress());
    ASSERT_TRUE(none->done);
    EXPECT_FALSE(none->error);
    EXPECT_EQ(*none->value, std::nullopt);
}

TEST(LocalNetwork, TheMachinesOwnAdaptersGiveAnIpv4AddressOrNone) {
    auto address = watch(LocalNetwork::currentAddress());
    ASSERT_TRUE(address->done);
    ASSERT_FALSE(address->error);
    // A machine without a network is a valid outcome, so the address is checked only if there is
    // one.
    if (*address->value) {
        const QHostAddress parsed(**address->value);
        EXPECT_EQ(parsed.protocol(), QAbstractSocket::IPv4Protocol);
        EXPECT_FALSE(parsed.isLoopback());
    }
}

}  // namespace
}  // namespace velto
