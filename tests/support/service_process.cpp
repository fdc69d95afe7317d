#include "service_process.h"

namespace velto {

ServiceProcess::ServiceProcess(QString program) : program_(std::move(program)) {}

ServiceProcess::~ServiceProcess() {
    if (process_) stopProcess(*process_);
}

bool ServiceProcess::start(std::chrono::milliseconds limit) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program_, {"--port", "0"});
    if (!process_->waitForStarted(int(limit.count()))) return false;
    const bool gotLine = runProcessUntil(*process_, [this] { return process_->canReadLine(); }, limit);
    if (!gotLine) return false;
    baseUrl_ = QString::fromUtf8(process_->readLine()).trimmed();
    return baseUrl_.startsWith("http://127.0.0.1:");
}

}  // namespace velto
