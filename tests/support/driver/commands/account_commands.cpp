// Driver commands of the signed-in account: sign up, sign in, show the account, make a call
// that needs the token, keep a per-account document, log out and restart.
//
// The driver keeps secrets in TestOnlyFileSecureStore, a plain file under its VELTO_HOME: CI
// machines have no secret service for QtKeychain, and a restarted driver must find the token
// and key again. It exists only in this test program; the app always uses the OS keychain.
#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "platform/src/secure_store.h"
#include "platform/src/secure_text.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <unistd.h>

namespace velto {

namespace {

// TEST ONLY: keeps "secure" values in a JSON file, in the clear. Never use outside the driver.
class TestOnlyFileSecureStore : public SecureStore {
public:
    explicit TestOnlyFileSecureStore(QString path) : path_(std::move(path)) {}

protected:
    QCoro::Task<std::optional<QString>> readValue(QString key) override {
        const Json values = json::readJsonFile(path_).value_or(Json::object());
        co_return json::optionalText(values, key.toStdString());
    }
    QCoro::Task<> writeValue(QString key, QString value) override {
        Json values = json::readJsonFile(path_).value_or(Json::object());
        values[key.toStdString()] = value.toStdString();
        if (!json::writeJsonFile(path_, values)) throw SecureStoreException("test store file not written");
        co_return;
    }
    QCoro::Task<> removeValue(QString key) override {
        Json values = json::readJsonFile(path_).value_or(Json::object());
        values.erase(key.toStdString());
        if (!json::writeJsonFile(path_, values)) throw SecureStoreException("test store file not written");
        co_return;
    }

private:
    QString path_;
};

// Tokens never leave the driver; events carry a short tag that tells two tokens apart.
QString tagOf(const QString& secret) {
    if (secret.isEmpty()) return {};
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

Json summary() {
    const VeltoAccount& account = VeltoAccount::instance();
    const auto& current = account.account();
    return Json{{"signedIn", account.signedIn()},
                {"userId", current ? current->userId : 0},
                {"deviceId", current ? current->deviceId : 0},
                {"tokenTag", tagOf(current ? current->deviceToken : QString()).toStdString()},
                {"hasKey", current && !current->userKey.isEmpty()},
                {"passwordSignIns", account.passwordSignIns()}};
}

QCoro::Task<Json> loaded(QCoro::Task<> step) {
    co_await VeltoAccount::instance().ensure();
    co_await step;
    co_return summary();
}

QCoro::Task<> signUp(Json args) {
    co_await VeltoAccount::instance().ensure();
    co_await VeltoAccount::instance().signUp(json::text(args, "email"), json::text(args, "name"),
                                             json::text(args, "password"), json::text(args, "phone"),
                                             json::text(args, "handle"));
}

QCoro::Task<> signIn(Json args) {
    co_await VeltoAccount::instance().ensure();
    co_await VeltoAccount::instance().signIn(json::text(args, "handle"), json::text(args, "number"),
                                             json::text(args, "password"), json::texts(args, "morePasswords"),
                                             json::flag(args, "takeOver"));
}

QCoro::Task<Json> callUser() {
    VeltoAccount& account = VeltoAccount::instance();
    co_await account.ensure();
    const QString token = account.account() ? account.account()->deviceToken : QString();
    const Json user = co_await account.service().user(token);
    co_return Json{{"nickname", json::text(user, "public_nickname").toStdString()}};
}

void restart() {
    std::fflush(stdout);
    // The same program on the same home folder and pipes, as a fresh process image.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
    qputenv("VELTO_DRIVER_RESTARTED", "1");
    execv(program.constData(), argv);
    std::perror("restart");
}

}  // namespace

void addAccountCommands(ClientDriver& driver) {
    setSecureStorage(std::make_unique<TestOnlyFileSecureStore>(QDir(driver.home()).filePath("test-only-secure-store.json")));
    QObject::connect(&VeltoAccount::instance(), &VeltoAccount::changed, &driver,
                     [&driver] { driver.emitEvent("account_changed", summary()); });

    // Commands sent before the restart went with the old process; the test waits for this.
    if (qEnvironmentVariableIsSet("VELTO_DRIVER_RESTARTED")) {
        qunsetenv("VELTO_DRIVER_RESTARTED");
        driver.emitEvent("restarted");
    }

    driver.addCommand("account", [](ClientDriver& self, const QString&) { self.runTask("account", loaded(noStep())); });
    driver.addCommand("signup", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("signed_in", loaded(signUp(*args)));
    });
    driver.addCommand("signin", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("signed_in", loaded(signIn(*args)));
    });
    driver.addCommand("call_user", [](ClientDriver& self, const QString&) { self.runTask("user", callUser()); });
    driver.addCommand("keep", [](ClientDriver& self, const QString& arguments) {
        const auto args = self.jsonArguments(arguments);
        const auto& current = VeltoAccount::instance().account();
        if (!args || !current) return self.emitError("keep: not signed in");
        KeptJson::write(KeptJson::accountKey(current->userId, json::text(*args, "name")),
                        json::member(*args, "value") ? *json::member(*args, "value") : Json());
        self.emitEvent("kept");
    });
    driver.addCommand("logout", [](ClientDriver& self, const QString&) {
        self.runTask("logged_out", loaded(VeltoAccount::instance().logOut()));
    });
    driver.addCommand("restart", [](ClientDriver&, const QString&) { restart(); });
}

}  // namespace velto
