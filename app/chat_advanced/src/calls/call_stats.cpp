#include "chat_advanced/src/calls/call_stats.h"

#include "platform/src/json.h"

#include <stdexcept>

namespace velto {

namespace {

// A count of bytes as the statistics give it: a number, or a text holding one.
double bytesOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed()
                                           : QString::fromStdString(value.dump()).trimmed();
    bool whole = false;
    const qint64 count = text.toLongLong(&whole);
    if (whole) return static_cast<double>(count);
    bool decimal = false;
    const double amount = text.toDouble(&decimal);
    if (!decimal) throw std::runtime_error("bytesReceived is not a number: " + text.toStdString());
    return amount;
}

QString kindOf(const Json& entry) {
    return entry.contains("kind") ? json::text(entry, "kind") : json::text(entry, "mediaType");
}

bool relayCandidate(const RtcStatsReport& report, const Json& pair, std::string_view key) {
    const Json* candidate = report.get(json::text(pair, key));
    return candidate && json::text(*candidate, "candidateType") == QLatin1String("relay");
}

std::optional<CallRoute> selectedRoute(const RtcStatsReport& report) {
    for (const Json& pair : report.ofType(QStringLiteral("candidate-pair"))) {
        const bool selected = pair.value("selected", false) == true ||
                              (pair.value("nominated", false) == true && json::text(pair, "state") == QLatin1String("succeeded"));
        if (!selected) continue;
        const bool relay = relayCandidate(report, pair, "localCandidateId") || relayCandidate(report, pair, "remoteCandidateId");
        return relay ? CallRoute::server : CallRoute::direct;
    }
    return std::nullopt;
}

}  // namespace

CallStats readCallStats(const RtcStatsReport& report) {
    CallStats stats;
    std::optional<double> total;
    for (const Json& entry : report.ofType(QStringLiteral("inbound-rtp"))) {
        if (kindOf(entry) != QLatin1String("audio")) continue;
        const double bytes = entry.contains("bytesReceived") ? bytesOf(entry["bytesReceived"]) : 0.0;
        total = total.value_or(0.0) + bytes;
    }
    if (total) stats.audioBytesReceived = static_cast<qint64>(*total);
    stats.route = selectedRoute(report);
    return stats;
}

QCoro::Task<CallStats> readCallStats(RtcPeerConnection& connection) {
    auto reading = connection.getStats();
    const RtcStatsReport report = co_await reading;
    co_return readCallStats(report);
}

}  // namespace velto
