/*
 * Turns bytes from standard input into command calls and writes their results as JSON lines. After
 * listen(), the Qt event loop calls readInput(), which gathers bytes in pending_ and hands each
 * complete line to run(). That looks up the handler, which answers through emitEvent() at once or
 * passes a coroutine to runTask() to answer later.
 */
#include "client_driver.h"

#include "api_client/src/api_exception.h"
#include "toolkit_core/src/tasks.h"
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace velto {

namespace {

QString failureText(const std::exception& error) {
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return QStringLiteral("%1 %2").arg(api->status).arg(api->message);
    return QString::fromUtf8(error.what());
}

// The name and the work are taken by value because this coroutine can outlive the runTask call
// that started it. The driver is held by reference, so it must live until the work ends.
QCoro::Task<> printOutcome(ClientDriver& driver, QString name, QCoro::Task<Json> work) {
    try {
        const Json fields = co_await work;
        driver.emitEvent(name, fields);
    } catch (const std::exception& error) {
        driver.emitError(name + QStringLiteral(": ") + failureText(error));
    }
}

}  // namespace

ClientDriver::ClientDriver() = default;

void ClientDriver::runTask(const QString& name, QCoro::Task<Json> work) {
    startTask(QStringLiteral("driver"), printOutcome(*this, name, std::move(work)));
}

void ClientDriver::addCommand(const QString& name, DriverCommand command) {
    commands_.insert(name, std::move(command));
}

void ClientDriver::listen() {
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &ClientDriver::readInput);
}

void ClientDriver::readInput() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        // The test that started us is gone or done with us.
        input_->setEnabled(false);
        QCoreApplication::exit(0);
        return;
    }
    pending_.append(buffer, count);
    qsizetype end;
    // A read may hold several lines or stop inside one: "start\nqu" runs "start" and keeps "qu"
    // until "it\n" arrives. Decoding whole lines only also keeps a UTF-8 character split across
    // two reads intact.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        run(line);
    }
}

void ClientDriver::run(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) return;
    const qsizetype space = trimmed.indexOf(' ');
    const QString name = space < 0 ? trimmed : trimmed.left(space);
    const QString arguments = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    const auto found = commands_.constFind(name);
    if (found == commands_.constEnd()) {
        emitError("unknown command: " + name);
        return;
    }
    (*found)(*this, arguments);
}

void ClientDriver::emitEvent(const QString& name, const Json& fields) {
    Json event = Json::object();
    event["event"] = name.toStdString();
    if (fields.is_object()) {
        // Copied after the name is set, so a field called "event" would replace it.
        for (const auto& [key, value] : fields.items()) event[key] = value;
    }
    const QByteArray line = json::dump(event) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe is buffered, so without the flush the test could wait for an event still
    // held here.
    std::fflush(stdout);
}

void ClientDriver::emitError(const QString& message) {
    emitEvent("error", Json{{"message", message.toStdString()}});
}

QString ClientDriver::serviceUrl() const {
    return qEnvironmentVariable("VELTO_SERVICE_URL");
}

QString ClientDriver::home() const {
    return qEnvironmentVariable("VELTO_HOME");
}

std::optional<Json> ClientDriver::jsonArguments(const QString& arguments) {
    std::optional<Json> parsed = json::parse(arguments.toUtf8());
    // Valid JSON that is not an object, such as [1], is refused too, since handlers look up fields
    // by name.
    if (!parsed || !parsed->is_object()) {
        emitError("arguments are not a JSON object: " + arguments);
        return std::nullopt;
    }
    return parsed;
}

}  // namespace velto
