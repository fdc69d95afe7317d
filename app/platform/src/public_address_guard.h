#pragma once
// What this device may fetch for a link that came from outside (a link preview, a media
// download): only hosts whose every address is public. Loopback, private, shared (carrier NAT),
// link-local, unique-local, unspecified, benchmarking, reserved, broadcast and multicast
// addresses are refused, and so are NAT64 and 6to4 addresses that carry one of them, so a link
// cannot make the device reach itself, its network or a metadata service. Callers check the
// first link and every redirect before they connect to it.
#include <QHostAddress>
#include <QString>
#include <QUrl>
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

    static bool isPublic(const QHostAddress& address);
    // True when the link's host and port are allowed, or its host names (or resolves to) public
    // addresses only. A host that does not resolve is refused.
    static QCoro::Task<bool> allows(QUrl url);
};

}  // namespace velto
