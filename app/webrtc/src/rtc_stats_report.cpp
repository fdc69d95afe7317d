#include "webrtc/src/rtc_stats_report.h"

#include "platform/src/json.h"

namespace velto {

const Json* RtcStatsReport::get(const QString& id) const {
    for (const Json& report : reports_)
        if (json::text(report, "id") == id) return &report;
    return nullptr;
}

std::vector<Json> RtcStatsReport::ofType(const QString& type) const {
    std::vector<Json> found;
    for (const Json& report : reports_)
        if (json::text(report, "type") == type) found.push_back(report);
    return found;
}

}  // namespace velto
