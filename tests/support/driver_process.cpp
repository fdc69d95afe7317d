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
        if (std::optional<Json> event = json::parse(line)) {
            events_.append(*event);
            taken_.append(false);
        }
    }
}

std::optional<Json> DriverProcess::take(const std::function<bool(const Json&)>& wanted,
                                        std::chrono::milliseconds limit) {
    std::optional<Json> found;
    auto look = [&] {
        readEvents();
        for (qsizetype i = 0; i < events_.size(); ++i) {
            if (taken_[i] || !wanted(events_[i])) continue;
            found = events_[i];
            taken_[i] = true;
            return true;
        }
        return false;
    };
    runProcessUntil(*process_, look, limit);
    return found;
}

std::optional<Json> DriverProcess::waitForEvent(const QString& name,
                                                std::chrono::milliseconds limit) {
    return take([&](const Json& event) { return json::text(event, "event") == name; }, limit);
}

std::optional<Json> DriverProcess::waitForAnswer(const QString& name,
                                                 std::chrono::milliseconds limit) {
    const QString failed = name + QStringLiteral(": ");
    return take([&](const Json& event) {
        const QString kind = json::text(event, "event");
        return kind == name || (kind == QLatin1String("error") && json::text(event, "message").startsWith(failed));
    }, limit);
}

void DriverProcess::waitForOutput(std::chrono::milliseconds limit) {
    const qsizetype before = events_.size();
    runProcessUntil(*process_, [&] {
        readEvents();
        return events_.size() > before;
    }, limit);
}

std::optional<int> DriverProcess::waitForExit(std::chrono::milliseconds limit) {
    const bool ended = runProcessUntil(
        *process_, [this] { return process_->state() == QProcess::NotRunning; }, limit);
    if (!ended || process_->exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_->exitCode();
}

std::string DriverProcess::eventLog() const {
    std::string all;
    for (const Json& event : events_) all += json::dump(event).toStdString() + "\n";
    return all;
}

}  // namespace velto
