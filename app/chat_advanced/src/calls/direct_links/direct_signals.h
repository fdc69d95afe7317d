#pragma once
// The unsealed signals that set up throwaway peer connections outside a call: route probes
// ("probe", "probe-answer") and live links ("live", "live-answer"). They are posted to the
// service's probe relay and come back in "probes" frames of the chat socket or in a probe
// fetch; one table of takers hands each to its owner. The three steps both users share to make
// such a connection, gather its description and add the other side's private candidates live
// here too.
#include "api_client/src/api_client.h"
#include "platform/src/json.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

class DirectSignals {
public:
    static constexpr std::chrono::seconds gatherFor{4};
    static inline const QString path = QStringLiteral("/api/calls/probe");

    using Taker = std::function<void(const Json& probe)>;

    // The service the signals travel through: its client (made on first use) and the device
    // token of the signed-in account (empty when there is none).
    struct Service {
        std::shared_ptr<ApiClient> api;
        std::function<QString()> token;
    };
    static Service& service();

    // One taker per type: a later registration for a type replaces the earlier one.
    static void on(const QStringList& types, Taker taker);
    // Hands each probe, in order, to the taker of its "type"; the chat engine's probes hook.
    static void dispatch(const std::vector<Json>& probes);
    // Asks the service for waiting probes and dispatches them. Never fails.
    static QCoro::Task<> fetch();
    // Posts one probe; a failure is the caller's (ApiException).
    static QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan);

    // A connection on `device` with the STUN servers only; the platform's failure passes on.
    static std::shared_ptr<RtcPeerConnection> connection(RtcDevice* device, const QStringList& stunServers);
    // Sets `description` and waits for gathering (at most gatherFor): the description without
    // its private IPv4 candidates, and those candidate lines.
    static QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection> connection,
                                                              RtcSessionDescription description);
    // Adds the candidate lines of a received "lan" value; anything but a text is ignored and a
    // line the connection refuses is skipped.
    static QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan);

private:
    static std::map<QString, Taker>& takers();
};

}  // namespace velto
