// Driver commands of the device keys: the key state, sealing for a member and opening, the
// safety number, approval codes, approving and collecting, accepting a changed identity,
// starting again with a new identity, key backups, and a forged key bundle for the tests.
#include "account/src/services/velto_account.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "e2e/src/device_keys.h"
#include "toolkit_core/src/timers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>
#include <functional>

namespace velto {

namespace {

using namespace std::chrono_literals;

Json optionalText(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json keyState() {
    const DeviceKeys& keys = DeviceKeys::instance();
    return Json{{"deviceId", keys.identity().watchedAccount().deviceId},
                {"hasKey", keys.identity().devicePair().has_value()},
                {"hasAccountKeys", keys.identity().accountKeys().has_value()},
                {"needsApproval", keys.identity().needsApproval()},
                {"keyProblem", optionalText(keys.identity().keyProblem())}};
}

// The account loaded and the key check that its load started over: the device holds its key,
// waits for approval, or has a key problem.
QCoro::Task<> settled() {
    co_await VeltoAccount::instance().ensure();
    const DeviceKeys& keys = DeviceKeys::instance();
    for (int i = 0; i < 400; ++i) {
        const bool decided = keys.identity().devicePair() || keys.identity().needsApproval() || keys.identity().keyProblem();
        if (keys.runningInBackground() == 0 && decided) co_return;
        co_await delay(50ms);
    }
}

// A step is made only once the keys settled: tasks start as soon as they are made, so a step
// made early would race the background work the settling waits for.
QCoro::Task<Json> afterSettling(std::function<QCoro::Task<>()> makeStep) {
    co_await settled();
    auto step = makeStep();
    co_await step;
    co_return keyState();
}

QCoro::Task<Json> seal(Json args) {
    co_await settled();
    auto sealing = DeviceKeys::instance().lockFor(json::integerOr(args, "to"), json::text(args, "text"));
    const QString sealed = co_await sealing;
    co_return Json{{"sealed", sealed.toStdString()}};
}

QCoro::Task<Json> open(Json args) {
    co_await settled();
    DeviceKeys& keys = DeviceKeys::instance();
    const QString sealed = json::text(args, "text");
    const Json answer{{"body", sealed.toStdString()}};
    auto preparing = keys.prepare(answer);
    co_await preparing;
    const auto from = json::integer(args, "from");
    Json lockedFor = Json::array();
    for (const QString& device : VeltoE2e::lockedFor(sealed)) lockedFor.push_back(device.toStdString());
    co_return Json{{"text", keys.open(sealed, from).toStdString()}, {"lockedFor", lockedFor}};
}

QCoro::Task<Json> safetyNumber(Json args) {
    co_await settled();
    auto reading = DeviceKeys::instance().identity().safetyNumberWith(json::integerOr(args, "with"));
    const auto number = co_await reading;
    co_return Json{{"number", optionalText(number)}};
}

QCoro::Task<Json> approvalCode() {
    co_await settled();
    const auto code = DeviceKeys::instance().approval().approvalCode();
    co_return Json{{"code", optionalText(code ? std::optional(code->encode()) : std::nullopt)}};
}

// A failure sentence of the keys (none when it worked) as {"failure"} and the key state.
QCoro::Task<Json> withFailure(std::function<QCoro::Task<std::optional<QString>>()> makeStep) {
    co_await settled();
    auto step = makeStep();
    const auto failure = co_await step;
    Json state = keyState();
    state["failure"] = optionalText(failure);
    co_return state;
}

QCoro::Task<std::optional<QString>> approve(QString code) {
    auto approving = DeviceKeys::instance().approval().approve(code);
    co_return co_await approving;
}

QCoro::Task<std::optional<QString>> restore(QString pin) {
    auto restoring = DeviceKeys::instance().backups().restore(pin);
    co_return co_await restoring;
}

QCoro::Task<Json> collect() {
    co_await settled();
    auto collecting = DeviceKeys::instance().approval().collect();
    const bool kept = co_await collecting;
    Json state = keyState();
    state["kept"] = kept;
    co_return state;
}

QCoro::Task<> saveBackup(Json args) {
    auto saving = DeviceKeys::instance().backups().save(json::text(args, "pin"), json::flag(args, "ownPin"));
    co_await saving;
}

QCoro::Task<> acceptIdentity(Json args) {
    auto accepting = DeviceKeys::instance().identity().acceptNewIdentity(json::integerOr(args, "with"));
    co_await accepting;
}

QCoro::Task<> startAgain() {
    auto starting = DeviceKeys::instance().identity().startAgain();
    co_await starting;
}

// An attacker's bundle: this member's own key bundle, sealed by this device for the device of
// someone else's approval code, put into that member's queue through the service's test
// control. The new device must refuse it.
QCoro::Task<Json> forgeBundle(ClientDriver& driver, Json args) {
    co_await settled();
    const DeviceKeys& keys = DeviceKeys::instance();
    const auto code = DeviceApprovalCode::decode(json::text(args, "code"));
    if (!code || !keys.identity().accountKeys() || !keys.identity().devicePair()) throw std::runtime_error("nothing to forge with");
    const KeysAccount self = keys.identity().watchedAccount();
    const LockSender sender{self.userId, QString::number(self.deviceId), *keys.identity().devicePair()};
    const QString sealed = VeltoE2e::lock(keys.identity().accountKeys()->encode(), {{code->deviceId, code->publicKey}}, sender);
    const Json injected{{"userId", code->userId}, {"toDeviceId", code->deviceId.toLongLong()},
                        {"bundle", sealed.toStdString()}};
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(driver.serviceUrl() + "/test/key-bundles"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(network.post(request, json::dump(injected)));
    co_await reply.get();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        throw std::runtime_error("the service took no bundle");
    co_return Json::object();
}

using JsonStep = QCoro::Task<Json> (*)(Json);

void addJsonCommand(ClientDriver& driver, const QString& name, const QString& event, JsonStep step) {
    driver.addCommand(name, [event, step](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(event, step(*args));
    });
}

}  // namespace

void addKeyCommands(ClientDriver& driver) {
    driver.addCommand("keys", [](ClientDriver& self, const QString&) { self.runTask("keys", afterSettling(noStep)); });
    addJsonCommand(driver, "seal", "sealed", seal);
    addJsonCommand(driver, "open", "opened", open);
    addJsonCommand(driver, "safety_number", "safety_number", safetyNumber);
    driver.addCommand("approval_code", [](ClientDriver& self, const QString&) {
        self.runTask("approval_code", approvalCode());
    });
    addJsonCommand(driver, "approve", "approved",
                   [](Json args) { return withFailure([code = json::text(args, "code")] { return approve(code); }); });
    driver.addCommand("collect", [](ClientDriver& self, const QString&) { self.runTask("collected", collect()); });
    addJsonCommand(driver, "accept_identity", "keys",
                   [](Json args) { return afterSettling([args] { return acceptIdentity(args); }); });
    driver.addCommand("start_again", [](ClientDriver& self, const QString&) {
        self.runTask("keys", afterSettling(startAgain));
    });
    addJsonCommand(driver, "save_backup", "keys",
                   [](Json args) { return afterSettling([args] { return saveBackup(args); }); });
    driver.addCommand("forge_bundle", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("forged", forgeBundle(self, *args));
    });
    addJsonCommand(driver, "restore_backup", "restored",
                   [](Json args) { return withFailure([pin = json::text(args, "pin")] { return restore(pin); }); });
    // As a new device's "Use the default PIN" does.
    addJsonCommand(driver, "restore_default_backup", "restored", [](Json) {
        return withFailure([]() -> QCoro::Task<std::optional<QString>> {
            auto restoring = DeviceKeys::instance().backups().restoreDefault();
            co_return co_await restoring;
        });
    });
}

}  // namespace velto
