/*
 * Reduces the interface list to one text and calls onChange_ when that text differs from the
 * previous look's. start() stores the callback before its first check(), since check() does
 * nothing without one. Whatever the lister or the callback throws is logged, so it does not leave
 * the timer's call.
 */
#include "chat_advanced/src/calls/direct_links/network_watch.h"

#include "toolkit_core/src/debug_line.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>

namespace velto {

NetworkWatch::NetworkWatch(Lister lister) : lister_(lister ? std::move(lister) : Lister(deviceInterfaces)) {}

void NetworkWatch::start(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    timer_ = Timer::periodic(every, [this] { check(); });
    check();
}

void NetworkWatch::check() {
    if (!onChange_) return;
    try {
        const QString now = fingerprint(lister_());
        const bool changed = last_ && *last_ != now;
        // Stored before the callback runs, so a callback that throws or checks again does not meet
        // the same change twice.
        last_ = now;
        if (changed) onChange_();
    } catch (...) {
        debugLine(QStringLiteral("network watch: ") + errorText(std::current_exception()));
    }
}

QString NetworkWatch::fingerprint(const std::vector<Interface>& interfaces) {
    QStringList texts;
    for (const Interface& interface : interfaces) texts.append(interface.name + u'=' + interface.addresses.join(u'+'));
    // Sorted so that the order in which the system lists interfaces does not count as a change.
    texts.sort();
    return texts.join(u',');
}

std::vector<NetworkWatch::Interface> NetworkWatch::deviceInterfaces() {
    std::vector<Interface> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        Interface listed{interface.name(), {}};
        bool any = false;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.isLoopback() || address.isLinkLocal()) continue;
            // An interface with only IPv6 addresses is still listed, as "name=", so its coming and
            // going is noticed while a change among its IPv6 addresses is not.
            any = true;
            if (address.protocol() == QAbstractSocket::IPv4Protocol) listed.addresses.append(address.toString());
        }
        if (any) found.push_back(std::move(listed));
    }
    return found;
}

}  // namespace velto
