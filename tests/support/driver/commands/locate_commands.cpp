// Driver commands of locating a friend's devices: "locate_trust" saves the member's trusted
// friends ({"helpers", "required"}), "locate_ask" asks on an owner's behalf ({"owner"}),
// "locate_approve" is a trusted friend's answer and "locate_release" the owner's ({"id",
// "approve"?}, true when none), "locate_list" gives the requests as this member sees them and
// "locate_devices" the owner's devices of a request ({"id"}), each with whether a place came.
#include "account/src/services/velto_account.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "find_device/src/locate_zavevid.h"
#include "trusted_zavevid/src/trusted_zavevid.h"

namespace velto {

namespace {

// Answers are three-valued: true, false, or null while none was given, so a test can tell a
// refusal from a friend who has not answered yet. With two approvals, one answered true and one
// open, "approvals" holds one entry with "answer" true and one with null. "myAnswer" follows the
// same rule.
Json locateRequestJson(const LocateRequest& request) {
    Json answers = Json::array();
    for (const LocateApproval& approval : request.approvals)
        answers.push_back(Json{{"name", approval.name.toStdString()},
                               {"answer", approval.answer ? Json(*approval.answer) : Json()}});
    return Json{{"id", request.id},
                {"status", request.status.toStdString()},
                {"ownerName", request.ownerName.toStdString()},
                {"phoneName", request.phoneName.toStdString()},
                {"approved", request.approved()},
                {"approvals", answers},
                {"myAnswer", request.myAnswer ? Json(*request.myAnswer) : Json()}};
}

// Starts from an array, so an empty list prints as [] and not as null.
Json locateRequestsJson(const QList<LocateRequest>& requests) {
    Json list = Json::array();
    for (const LocateRequest& request : requests) list.push_back(locateRequestJson(request));
    return list;
}

// Only reads what LocateZavevid holds at this moment and fetches nothing, so the commands below
// load or answer first and build this last.
Json locateLists() {
    const LocateZavevid& locate = LocateZavevid::instance();
    return Json{{"asked", locateRequestsJson(locate.asked())},
                {"fromThisPhone", locateRequestsJson(locate.fromThisPhone())},
                {"aboutMe", locateRequestsJson(locate.aboutMe())}};
}

// The arguments are taken by value because the coroutine can outlive the handler that made it: a
// reference to the handler's own copy would dangle after the first wait.
QCoro::Task<Json> locateTrust(Json args) {
    co_await VeltoAccount::instance().ensure();
    QList<qint64> helpers;
    // No "helpers" list leaves the list empty, and that empty list is still saved. Entries that
    // wholeNumber gives nothing for are skipped, and repeated ids are kept: [7, 7, 9] saves three
    // entries.
    if (const std::optional<Json> ids = json::list(args, "helpers"))
        for (const Json& id : *ids)
            if (const std::optional<qint64> helper = json::wholeNumber(id)) helpers.append(*helper);
    co_await TrustedZavevid::instance().save(helpers, int(json::integerOr(args, "required", 1)));
    // Counts the ids that were passed on to save, not the entries given: three entries with one
    // skipped answer 2.
    co_return Json{{"helpers", qsizetype(helpers.size())}};
}

QCoro::Task<Json> locateAsk(Json args) {
    co_await VeltoAccount::instance().ensure();
    // Only the request just made is reported; the three lists are not reloaded here, so a test
    // that wants them runs "locate_list" afterwards.
    const LocateRequest made = co_await LocateZavevid::instance().ask(json::integerOr(args, "owner"));
    co_return Json{{"request", locateRequestJson(made)}};
}

QCoro::Task<Json> locateApprove(Json args) {
    co_await VeltoAccount::instance().ensure();
    LocateZavevid& locate = LocateZavevid::instance();
    // Loaded before the answer, as a driver that has just started may hold no requests yet and the
    // lists returned below come from what is held.
    co_await locate.loadRequests();
    co_await locate.answer(json::integerOr(args, "id"), json::flag(args, "approve", true));
    co_return locateLists();
}

// Takes the same steps as locateApprove but answers through ownerAnswer, the owner's side of the
// request. {"id": 5} releases, {"id": 5, "approve": false} refuses.
QCoro::Task<Json> locateRelease(Json args) {
    co_await VeltoAccount::instance().ensure();
    LocateZavevid& locate = LocateZavevid::instance();
    co_await locate.loadRequests();
    co_await locate.ownerAnswer(json::integerOr(args, "id"), json::flag(args, "approve", true));
    co_return locateLists();
}

// Loads anew on each call, so a test can repeat the command until another member's answer shows
// up.
QCoro::Task<Json> locateList() {
    co_await VeltoAccount::instance().ensure();
    co_await LocateZavevid::instance().loadRequests();
    co_return locateLists();
}

QCoro::Task<Json> locateDevices(Json args) {
    co_await VeltoAccount::instance().ensure();
    const QList<FoundDevice> found = co_await LocateZavevid::instance().devices(json::integerOr(args, "id"));
    Json list = Json::array();
    // The place itself stays out of the event; only whether there is one is told. No devices gives
    // an empty "devices" array.
    for (const FoundDevice& device : found)
        list.push_back(Json{{"deviceId", device.deviceId}, {"name", device.title().toStdString()},
                            {"hasPlace", device.location.has_value()}});
    co_return Json{{"devices", list}};
}

}  // namespace

// Each handler makes its task only when jsonArguments gives a value; otherwise no step starts. The
// name given to runTask is the event's and often differs from the command's: "locate_ask" reports
// "locate_asked", while "locate_devices" keeps its name.
void addLocateCommands(ClientDriver& driver) {
    driver.addCommand("locate_trust", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("locate_trusted", locateTrust(*args));
    });
    driver.addCommand("locate_ask", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("locate_asked", locateAsk(*args));
    });
    driver.addCommand("locate_approve", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("locate_approved", locateApprove(*args));
    });
    driver.addCommand("locate_release", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("locate_released", locateRelease(*args));
    });
    driver.addCommand("locate_list", [](ClientDriver& self, const QString&) { self.runTask("locate_requests", locateList()); });
    driver.addCommand("locate_devices", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("locate_devices", locateDevices(*args));
    });
}

}  // namespace velto
