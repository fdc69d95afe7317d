#include "api_client/src/lane.h"

#include "api_client/src/lane_stream.h"
#include "api_client/src/service_address.h"
#include "toolkit_core/src/clock.h"

#include <QCoreApplication>
#include <QNetworkRequest>

namespace velto {

namespace {

// Idle connections are dropped after this long; the keep-warm requests come every 90 s, so a
// lane in use keeps its connection.
constexpr std::chrono::seconds kIdleClose{100};

// Every network manager a lane made that still exists, closed lanes' ones waiting for their
// deferred delete included. Each runs a thread of its own, which must end while the
// application object still lives: left running into the process's exit, it can crash there.
std::vector<QPointer<QNetworkAccessManager>>& liveManagers() {
    static std::vector<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

void deleteLiveManagers() {
    for (auto& manager : std::exchange(liveManagers(), {})) delete manager.data();
}

QNetworkAccessManager* newManager() {
    static const bool deletedWithTheApplication = (qAddPostRoutine(deleteLiveManagers), true);
    Q_UNUSED(deletedWithTheApplication);
    auto& managers = liveManagers();
    std::erase_if(managers, [](const auto& manager) { return manager.isNull(); });
    return managers.emplace_back(new QNetworkAccessManager).data();
}

}  // namespace

Lane::Lane() : manager_(newManager()) {}

Lane::~Lane() {
    closeByForce();
}

QCoro::Task<std::unique_ptr<LaneStream>> Lane::send(HttpRequest request) {
    auto self = shared_from_this();  // a reset must not free the lane under this request
    ++busy_;
    lastUsed_ = Clock::nowUtc();
    idleClose_.cancel();
    if (closed_ || wireTaken_ || !waiting_.empty()) {
        auto turn = std::make_shared<Completion<>>();
        if (closed_) turn->fail(std::make_exception_ptr(HttpTransportError("the connection was closed")));
        else waiting_.push_back(turn);
        bool failed = false;
        try {
            co_await turn->wait();
        } catch (...) {
            failed = true;
        }
        if (failed) {
            --busy_;
            lastUsed_ = Clock::nowUtc();
            throw HttpTransportError(QStringLiteral("%1 %2: the connection was closed")
                                         .arg(QString::fromLatin1(request.method), redactedUrl(request.url))
                                         .toStdString());
        }
    }
    wireTaken_ = true;
    QNetworkReply* reply = issue(request);
    onWire_ = reply;
    std::unique_ptr<LaneStream> stream(new LaneStream(self, reply, std::move(request)));
    co_await stream->untilHeaders();
    if (stream->failedBeforeAnswer()) {
        const QString error = stream->errorText();
        stream.reset();  // releases the turn
        throw HttpTransportError(error.toStdString());
    }
    co_return stream;
}

QNetworkReply* Lane::issue(const HttpRequest& request) {
    QNetworkRequest wire(request.url);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        wire.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    const QByteArray& method = request.method;
    QNetworkReply* reply = nullptr;
    if (request.bodyDevice) reply = manager_->sendCustomRequest(wire, method, request.bodyDevice.get());
    else if (method == "HEAD") reply = manager_->head(wire);
    else if (method == "GET" && request.body.isEmpty()) reply = manager_->get(wire);
    else reply = manager_->sendCustomRequest(wire, method, request.body);
    if (request.readBufferBytes > 0) reply->setReadBufferSize(request.readBufferBytes);
    return reply;
}

void Lane::releaseTurn() {
    --busy_;
    lastUsed_ = Clock::nowUtc();
    wireTaken_ = false;
    onWire_ = nullptr;
    if (closed_) return;
    if (!waiting_.empty()) {
        // Later, since this runs inside the finished answer's own signal or destructor.
        std::weak_ptr<Lane> weak = weak_from_this();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [weak] {
            if (auto lane = weak.lock()) lane->passTurn();
        }, Qt::QueuedConnection);
    } else if (busy_ == 0) {
        QNetworkAccessManager* manager = manager_;
        idleClose_ = Timer::singleShot(kIdleClose, [manager] { manager->clearConnectionCache(); }, manager);
    }
}

void Lane::passTurn() {
    if (closed_ || wireTaken_ || waiting_.empty()) return;
    wireTaken_ = true;  // taken on behalf of the waiter, which resumes now
    auto next = waiting_.front();
    waiting_.pop_front();
    next->complete();
}

void Lane::closeByForce() {
    if (closed_) return;
    closed_ = true;
    idleClose_.cancel();
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& turn : waiting) turn->fail(std::make_exception_ptr(HttpTransportError("the connection was closed")));
    if (onWire_ && onWire_->isRunning()) onWire_->abort();
    if (manager_) manager_->deleteLater();
    manager_ = nullptr;
}

}  // namespace velto
