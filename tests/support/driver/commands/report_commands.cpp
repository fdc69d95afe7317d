// Driver commands of members' reports to the staff: "report_post" tells the service about a
// post ({"userId", "statusId", "reason", "content"}), as the report sheet sends it.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "profile/src/member_report.h"

namespace velto {

namespace {

QCoro::Task<Json> reportPost(Json args) {
    VeltoAccount& account = VeltoAccount::instance();
    co_await account.ensure();
    ReportAnswer answer;
    answer.reason = json::text(args, "reason", QStringLiteral("spam"));
    ReportTarget target;
    target.statusId = json::text(args, "statusId");
    target.content = json::text(args, "content");
    ApiClient::PostOptions options;
    options.token = account.account() ? account.account()->deviceToken : QString();
    const Json body = memberReport::body(json::integerOr(args, "userId"), answer, target);
    co_return co_await account.api().post(memberReport::kPath, body, options);
}

}  // namespace

void addReportCommands(ClientDriver& driver) {
    driver.addCommand("report_post", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("reported", reportPost(*args));
    });
}

}  // namespace velto
