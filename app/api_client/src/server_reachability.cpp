#include "api_client/src/server_reachability.h"

#include "api_client/src/service_address.h"
#include "api_client/src/shared_http.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

QCoro::Task<int> probeStatus() {
    const QUrl url(serviceBaseUrl() + QStringLiteral("/robots.txt"));
    auto stream = co_await SharedHttp::client().head(url);
    const int status = stream->status();
    co_await stream->readAll();
    co_return status;
}

QCoro::Task<> completeWith(std::shared_ptr<Completion<int>> done) {
    try {
        done->complete(co_await probeStatus());
    } catch (...) {
        done->fail(std::current_exception());
    }
}

}  // namespace

ServerReachability& ServerReachability::instance() {
    static ServerReachability* shared = new ServerReachability;
    return *shared;
}

void ServerReachability::answered() {
    probe_.cancel();
    if (!reachable_) {
        reachable_ = true;
        emit changed();
    }
}

void ServerReachability::unanswered() {
    if (reachable_) {
        reachable_ = false;
        emit changed();
    }
    if (!probe_.isActive()) {
        probe_ = Timer::periodic(kProbeEvery, [this] { startTask(QStringLiteral("reachability"), check()); }, this);
    }
}

QCoro::Task<> ServerReachability::check() {
    // The probe's own request is not cut off by the limit; it ends with its answer or a reset.
    auto done = std::make_shared<Completion<int>>();
    completeWith(done);
    std::optional<int> status;
    try {
        status = co_await done->wait(kProbeLimit);
    } catch (...) {
    }
    if (!status) {
        SharedHttp::reset();
    } else if (*status < 500) {
        answered();
    }
}

}  // namespace velto
