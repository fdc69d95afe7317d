#include "driver_process.h"

namespace velto {

DriverProcess::DriverProcess(QString program) : program_(std::move(program)) {}

DriverProcess::~DriverProcess() {
    if (process_) stopProcess(*process_);
}

bool DriverProcess::start(const QString& serviceUrl, const QString& home) {
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELTO_SERVICE_URL", serviceUrl);
    environment.insert("VELTO_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process_->setProcessEnvironment(environment);
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(),
                     [this] { readEvents(); });
    QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(),
                     [this] { errors_ += process_->readAllStandardError(); });
    process_->start(program_, {});
    return process_->waitForStarted(int(kProcessWait.count()));
}

void DriverProcess::send(const QString& commandLine) {
    process_->write(commandLine.toUtf8() + '\n');
}

void DriverProcess::readEvents() {
    pending_ += process_->readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (std::optional<Json> event = json::parse(line)) events_.append(*event);
    }
}

std::optional<Json> DriverProcess::waitForEvent(const QString& name,
                                                std::chrono::milliseconds limit) {
    const std::string wanted = name.toStdString();
    std::optional<Json> found;
    auto look = [&] {
        readEvents();
        for (qsizetype i = taken_; i < events_.size(); ++i) {
            if (json::text(events_[i], "event").toStdString() != wanted) continue;
            found = events_[i];
            taken_ = i + 1;
            return true;
        }
        return false;
    };
    runProcessUntil(*process_, look, limit);
    return found;
}

std::optional<int> DriverProcess::waitForExit(std::chrono::milliseconds limit) {
    const bool ended = runProcessUntil(
        *process_, [this] { return process_->state() == QProcess::NotRunning; }, limit);
    if (!ended || process_->exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_->exitCode();
}

qint64 DriverProcess::signUp(const QString& handle) {
    const Json member{{"email", (handle + "@example.com").toStdString()},
                      {"name", handle.toStdString()},
                      {"password", ("pw of " + handle).toStdString()},
                      {"handle", handle.toStdString()}};
    send("signup " + json::dump(member));
    const auto signedIn = waitForEvent("signed_in");
    return signedIn ? json::integerOr(*signedIn, "userId") : 0;
}

std::string DriverProcess::eventLog() const {
    std::string all;
    for (const Json& event : events_) all += json::dump(event).toStdString() + "\n";
    return all;
}

}  // namespace velto
