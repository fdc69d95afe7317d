#pragma once
// A connection's statistics as the W3C API gives them: one JSON object per report, each with
// its "id", "type" ("inbound-rtp", "candidate-pair", "local-candidate", …) and camel-case
// fields ("bytesReceived", "localCandidateId", "candidateType"), in the order they came.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <vector>

namespace velto {

class RtcStatsReport {
public:
    RtcStatsReport() = default;
    explicit RtcStatsReport(std::vector<Json> reports) : reports_(std::move(reports)) {}

    const std::vector<Json>& values() const { return reports_; }
    // The report with that id, or nullptr.
    const Json* get(const QString& id) const;
    // Every report of that type, in order.
    std::vector<Json> ofType(const QString& type) const;
    void add(Json report) { reports_.push_back(std::move(report)); }

private:
    std::vector<Json> reports_;
};

}  // namespace velto
