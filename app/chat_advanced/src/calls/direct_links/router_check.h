#pragma once
// Tells the service how the device's router maps and filters UDP. From one socket it asks two
// STUN servers of different operators for the public port (the same port from both: one
// mapping per socket), then has the service send a datagram to that port (its arrival: the
// router lets in senders the device never wrote to), and reports both. It runs once per
// signed-in account before the first route probe, and again after every network change.
#include "api_client/src/api_client.h"
#include "toolkit_core/src/tasks.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QUdpSocket;

namespace velto {

// What the router check reads of the rest of the app.
class RouterCheckHost {
public:
    // The signed-in account's device token and user id (empty and 0 when signed out).
    virtual QString token() const = 0;
    virtual qint64 account() const = 0;
    // False while the device is set to ask no public STUN server (the loopback setting of
    // calls): there is nothing to check then.
    virtual bool publicStun() const = 0;

protected:
    ~RouterCheckHost() = default;
};

class RouterCheck {
public:
    static constexpr std::chrono::milliseconds stunWithin{1500};
    static constexpr int stunTries = 2;
    static constexpr std::chrono::seconds knockWithin{2};
    static constexpr std::chrono::milliseconds knockLookEvery{50};
    static inline const QString knockPath = QStringLiteral("/api/net/knock");
    static inline const QString reportPath = QStringLiteral("/api/net/router");

    struct StunServer {
        QString host;
        quint16 port = 0;
    };
    // Two public STUN servers of different operators: what the setting holds until it is changed.
    static inline const StunServer firstStun{QStringLiteral("stun.l.google.com"), 19302};
    static inline const StunServer secondStun{QStringLiteral("stun.cloudflare.com"), 3478};
    // The setting that names the two servers the check asks, "host:port" each, in order;
    // unset, it stands for the two above.
    static inline const QString stunSetting = QStringLiteral("velto_calls.router_stun");
    // The server at `index` (0 or 1) of the setting's value; where the value names none that
    // reads as a host and a port, the built-in one.
    static StunServer stunFromSetting(const std::optional<QStringList>& value, int index);

    // `host` outlives the check; `api` reaches the service; the two STUN servers are asked in turn.
    RouterCheck(RouterCheckHost& host, std::shared_ptr<ApiClient> api, StunServer first = firstStun,
                StunServer second = secondStun);
    static RouterCheck& instance();

    // Resolves when the check ran or was not needed; callers during a run share it. Never fails.
    QCoro::Task<> run();
    // The network changed: the next run checks again.
    void again() { doneFor_ = 0; }
    bool done() const;

    // A STUN Binding request with that 12-byte transaction id.
    static QByteArray bindingRequest(const QByteArray& transactionId);
    // The port of a Binding success response's IPv4 XOR-MAPPED-ADDRESS, or none.
    static std::optional<quint16> mappedPort(const QByteArray& datagram);
    static bool sameId(const QByteArray& datagram, const QByteArray& transactionId);

private:
    struct Run;
    QCoro::Task<> measure(qint64 account);
    // The two STUN answers compared, the knock heard for and the findings reported, on `run`'s socket.
    QCoro::Task<> measureOn(std::shared_ptr<Run> run, qint64 account);
    QCoro::Task<std::optional<quint16>> stun(std::shared_ptr<Run> run, StunServer server);

    RouterCheckHost& host_;
    std::shared_ptr<ApiClient> api_;
    StunServer first_;
    StunServer second_;
    qint64 doneFor_ = 0;  // the account whose check is done
    SharedRun<void> running_;
};

}  // namespace velto
