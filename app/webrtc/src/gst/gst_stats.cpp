#include "webrtc/src/gst/gst_stats.h"

#include "platform/src/json.h"
#include "webrtc/src/gst/gst_translation.h"

#include <QSet>
#include <gst/gst.h>
#include <nice/agent.h>

namespace velto::gst {

namespace {

QString candidateTypeOf(NiceCandidateType type) {
    switch (type) {
        case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE: return QStringLiteral("srflx");
        case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: return QStringLiteral("prflx");
        case NICE_CANDIDATE_TYPE_RELAYED: return QStringLiteral("relay");
        default: return QStringLiteral("host");
    }
}

Json candidateReport(const QString& id, const char* type, const NiceCandidate* candidate) {
    gchar address[NICE_ADDRESS_STRING_LEN];
    nice_address_to_string(&candidate->addr, address);
    return Json{{"id", id.toStdString()},
                {"type", type},
                {"candidateType", candidateTypeOf(candidate->type).toStdString()},
                {"address", address},
                {"port", nice_address_get_port(&candidate->addr)}};
}

}  // namespace

void completeSelectedPair(RtcStatsReport& report, GstElement* webrtc) {
    std::vector<Json> completed;
    bool anyPair = false;
    for (Json entry : report.values()) {
        if (json::text(entry, "type") == QLatin1String("candidate-pair")) {
            // The only pair webrtcbin reports is the selected one.
            anyPair = true;
            entry["selected"] = true;
            entry["nominated"] = true;
            entry["state"] = "succeeded";
        }
        completed.push_back(entry);
    }
    report = RtcStatsReport(std::move(completed));
    if (anyPair || !webrtc) return;
    // A connection without media has no pair in its statistics: ask the ICE agent.
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    NiceAgent* agent = nullptr;
    if (ice) g_object_get(ice, "agent", &agent, nullptr);
    for (guint stream = 1; agent && stream <= 8; ++stream) {
        NiceCandidate* local = nullptr;
        NiceCandidate* remote = nullptr;
        if (!nice_agent_get_selected_pair(agent, stream, 1, &local, &remote) || !local || !remote) continue;
        const QString localId = QStringLiteral("ice-local-%1").arg(stream);
        const QString remoteId = QStringLiteral("ice-remote-%1").arg(stream);
        report.add(candidateReport(localId, "local-candidate", local));
        report.add(candidateReport(remoteId, "remote-candidate", remote));
        report.add(Json{{"id", QStringLiteral("ice-pair-%1").arg(stream).toStdString()},
                        {"type", "candidate-pair"},
                        {"localCandidateId", localId.toStdString()},
                        {"remoteCandidateId", remoteId.toStdString()},
                        {"selected", true},
                        {"nominated", true},
                        {"state", "succeeded"}});
        break;
    }
    if (agent) g_object_unref(agent);
    if (ice) g_object_unref(ice);
}

void markRelayTransports(RtcStatsReport& report, const QStringList& relays) {
    // Neither webrtcbin's statistics (their "relay-protocol" is "none") nor libnice's candidates
    // say how the relay was reached: it is the transport of the relay addresses on the
    // candidate's host, else of all of them, when they name one.
    const auto oneTransport = [&relays](const QString& host) {
        QString found;
        for (const QString& url : relays) {
            if (!host.isEmpty() && relayHost(url) != host) continue;
            const QString transport = relayTransport(url);
            if (transport.isEmpty() || (!found.isEmpty() && found != transport)) return QString();
            found = transport;
        }
        return found;
    };
    // webrtcbin 1.22 types its local candidate "remote-candidate" and the far one "local-candidate"
    // (their ids are right): the local ones are those the pairs name so.
    QSet<QString> local;
    for (const Json& pair : report.ofType(QStringLiteral("candidate-pair"))) local.insert(json::text(pair, "localCandidateId"));
    std::vector<Json> marked;
    for (Json entry : report.values()) {
        if (local.contains(json::text(entry, "id")) && json::text(entry, "candidateType") == QLatin1String("relay") &&
            (json::text(entry, "relayProtocol").isEmpty() || json::text(entry, "relayProtocol") == QLatin1String("none"))) {
            QString transport = oneTransport(json::text(entry, "address"));
            if (transport.isEmpty()) transport = oneTransport(QString());
            if (!transport.isEmpty()) entry["relayProtocol"] = transport.toStdString();
        }
        marked.push_back(std::move(entry));
    }
    report = RtcStatsReport(std::move(marked));
}

void setFarAudioLevel(RtcStatsReport& report, double level) {
    std::vector<Json> withLevel;
    for (Json entry : report.values()) {
        if (json::text(entry, "type") == QLatin1String("inbound-rtp") && json::text(entry, "kind") == QLatin1String("audio"))
            entry["audioLevel"] = level;
        withLevel.push_back(std::move(entry));
    }
    report = RtcStatsReport(std::move(withLevel));
}

}  // namespace velto::gst
