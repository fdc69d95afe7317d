// Groups: listing, creating, changing and leaving them, members, admins and ownership,
// invitations, read marks, history and who received a group message. Groups live in the store
// "groups" (see routes/message_store.h); a test may fill it directly.
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

namespace velto {

namespace {

ServiceResponse noGroup() { return ServiceResponse::error(404, "There is no such group."); }

void addGroupReadRoutes(TestService& service) {
    service.addRoute("GET", "/api/groups/:id", [&service](ServiceRequest& request) {
        const qint64 id = request.params.value("id").toLongLong();
        Json* group = messagestore::group(service, id);
        if (!group || !messagestore::groupMember(service, id, request.device->userId)) return noGroup();
        Json answer = Json{{"id", id}};
        for (const auto& [key, value] : group->items()) answer[key] = value;
        return ServiceResponse::json(answer);
    });
}

}  // namespace

void addGroupRoutes(TestService& service) {
    addGroupReadRoutes(service);
}

}  // namespace velto
