#pragma once
// What this device may fetch for a link that came from outside (a link preview, a media
// download): only hosts whose every address is public. Loopback, private, shared (carrier NAT),
// link-local, unique-local, unspecified, benchmarking, reserved, broadcast and multicast
// addresses are refused, and so are NAT64 and 6to4 addresses that carry one of them, so a link
// cannot make the device reach itself, its network or a metadata service. Callers check the
// first link and every redirect before they connect to it.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class PublicAddressGuard {
public:
    // One host and port let through as they stand. Only tests set these, to reach their own
    // service on the loopback interface.
    struct Allowance {
        QString host;
        int port = 0;
    };
    static inline std::vector<Allowance> allowances;

    // How a host name is looked up: the system's resolver unless a test puts its own here.
    using Resolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;
    static inline Resolver resolver;

    static bool isPublic(const QHostAddress& address);
    // Where to connect for the link: the link itself when its host and port are allowed or its
    // host is an address that is public, else the link with its host name replaced by the first
    // address it resolved to, all of them being public; none when refused (a host that does not
    // resolve too). Connecting there, not to the name, keeps a second lookup from answering
    // something else.
    static QCoro::Task<std::optional<QUrl>> checked(QUrl url);
};

}  // namespace velto
