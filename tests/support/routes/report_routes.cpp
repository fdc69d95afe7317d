// The test service's reports: each report a member sends is kept, with who sent it, in the
// "reports" store for tests to read.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

void addReportRoutes(TestService& service) {
    service.addRoute("POST", "/api/reports", [&service](ServiceRequest& request) {
        const QString reason = json::text(request.json, "reason");
        if (json::integerOr(request.json, "userId") <= 0 || reason.isEmpty())
            return ServiceResponse::error(422, "a report names a member and a reason");
        Json& reports = service.store("reports");
        if (!reports.is_array()) reports = Json::array();
        Json kept = request.json;
        kept["from"] = request.device->userId;
        reports.push_back(kept);
        return ServiceResponse::json(Json{{"ok", true}});
    });
}

}  // namespace velto
