/*
 * Runs the service as a child process, takes its address from the first line it prints, and posts
 * JSON to it over HTTP. start() has to succeed before control(), which puts the stored address in
 * front of each path. The destructor stops the process if start() made one.
 */
#include "service_process.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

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
    // Waiting for a complete line avoids reading half an address. `limit` applies to this wait
    // afresh, after the one for the process to start.
    const bool gotLine = runProcessUntil(*process_, [this] { return process_->canReadLine(); }, limit);
    if (!gotLine) return false;
    baseUrl_ = QString::fromUtf8(process_->readLine()).trimmed();
    return baseUrl_.startsWith("http://127.0.0.1:");
}

bool ServiceProcess::control(const QString& path, const Json& body) const {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = network.post(request, json::dump(body));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished would not signal again, so it is checked before waiting.
    // Without an HTTP answer the status below reads as 0, which gives false.
    const bool done = reply->isFinished() || finished.wait(int(kProcessWait.count()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return done && status == 200;
}

}  // namespace velto
