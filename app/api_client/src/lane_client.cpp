/*
 * Spreads requests over several single-request lanes so that a slow call or a long poll does not
 * hold up the rest. Each send notes the traffic time, picks a lane and hands the request over; a
 * timer started by the first send keeps the main and poll lanes connected while the app is in use.
 * Resetting swaps in fresh lanes, whereas closing leaves the closed ones in place.
 */
#include "api_client/src/lane_client.h"

#include "api_client/src/lane.h"
#include "api_client/src/service_address.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// The app counts as in use when a request went out within one keep-warm period and a tenth.
constexpr qint64 kTrafficWindowMicros = 99'000'000;

// Holds the lane by shared pointer, so a reset during the wait cannot free it.
QCoro::Task<> warm(std::shared_ptr<Lane> lane, QUrl url) {
    try {
        HttpRequest request;
        request.method = "HEAD";
        request.url = url;
        auto stream = co_await lane->send(std::move(request));
        // The lane's turn ends only once the answer is read to its end or dropped, even for a
        // HEAD.
        co_await stream->readAll();
    } catch (...) {
        // A lane that cannot be warmed is simply cold; the next call finds out.
    }
}

}  // namespace

// Only the variable's presence counts; even an empty value turns warming off.
bool LaneClient::keepWarm = !qEnvironmentVariableIsSet("VELTO_TEST");

LaneClient::LaneClient(std::function<QString()> baseUrl)
    : baseUrl_(baseUrl ? std::move(baseUrl) : std::function<QString()>(serviceBaseUrl)),
      main_(std::make_shared<Lane>()),
      poll_(std::make_shared<Lane>()) {}

LaneClient::~LaneClient() { close(); }

QCoro::Task<std::unique_ptr<LaneStream>> LaneClient::send(HttpRequest request) {
    lastTraffic_ = Clock::nowUtc();
    if (keepWarm && !keepWarmStarted_) {
        keepWarmStarted_ = true;
        keepWarmTimer_ = Timer::periodic(kKeepWarmEvery, [this] { keepWarmTick(); });
    }
    std::shared_ptr<Lane> lane = laneFor(request);
    co_return co_await lane->send(std::move(request));
}

QCoro::Task<std::unique_ptr<LaneStream>> LaneClient::get(const QUrl& url, const HttpHeaders& headers) {
    return send(HttpRequest{"GET", url, headers, {}, {}});
}

QCoro::Task<std::unique_ptr<LaneStream>> LaneClient::head(const QUrl& url, const HttpHeaders& headers) {
    return send(HttpRequest{"HEAD", url, headers, {}, {}});
}

QCoro::Task<std::unique_ptr<LaneStream>> LaneClient::post(const QUrl& url, const HttpHeaders& headers,
                                                          const QByteArray& body) {
    return send(HttpRequest{"POST", url, headers, body, {}});
}

// The path is compared without its query, so "/api/messages?after=5" matches but "/api/messages/7"
// does not. The header name may be in any letter case.
bool LaneClient::isPoll(const HttpRequest& request) {
    if (request.method != "GET" || request.url.path() != QLatin1String("/api/messages")) return false;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        if (it.key().toLower() == QLatin1String("x-connection-id")) return true;
    }
    return false;
}

// The main lane comes first, even for a poll. An ordinary request never takes the poll lane, which
// stays free for the next poll. Otherwise an idle extra lane serves, then a new one up to the
// limit, then the least loaded: loads of 2, 1 and 1 choose the second.
std::shared_ptr<Lane> LaneClient::laneFor(const HttpRequest& request) {
    if (main_->busy() == 0) return main_;
    if (isPoll(request) && poll_->busy() == 0) return poll_;
    for (const auto& lane : extra_) {
        if (lane->busy() == 0) return lane;
    }
    if (int(extra_.size()) >= kMaxExtraLanes) {
        std::shared_ptr<Lane> least = extra_.front();
        for (const auto& lane : extra_) {
            if (lane->busy() < least->busy()) least = lane;  // strict: the earliest wins a tie
        }
        return least;
    }
    extra_.push_back(std::make_shared<Lane>());
    return extra_.back();
}

void LaneClient::reset() {
    // Swap first: a caller that sees its request fail may send again at once, on the new lanes.
    std::vector<std::shared_ptr<Lane>> old = std::move(extra_);
    // A moved-from vector has no promised content, so it is emptied explicitly before new lanes
    // are added.
    extra_.clear();
    old.push_back(std::exchange(main_, std::make_shared<Lane>()));
    old.push_back(std::exchange(poll_, std::make_shared<Lane>()));
    for (auto& lane : old) lane->closeByForce();
}

int LaneClient::busy() const {
    int count = main_->busy() + poll_->busy();
    for (const auto& lane : extra_) count += lane->busy();
    return count;
}

// Requests sent after this fail with HttpTransportError unless reset() brings new lanes. Calling
// it twice is harmless, as a closed lane ignores a second close.
void LaneClient::close() {
    keepWarmTimer_.cancel();
    main_->closeByForce();
    poll_->closeByForce();
    for (auto& lane : extra_) lane->closeByForce();
}

void LaneClient::keepWarmTick() {
    const Timestamp now = Clock::nowUtc();
    // Warming requests go straight to the lanes and leave lastTraffic_ alone, so they cannot
    // prolong themselves: 100 s after the last real request this returns.
    if (now.micros() - lastTraffic_.micros() > kTrafficWindowMicros) return;
    const QUrl url(baseUrl_() + QStringLiteral("/robots.txt"));
    const qint64 periodMicros = std::chrono::duration_cast<std::chrono::microseconds>(kKeepWarmEvery).count();
    for (const auto& lane : {main_, poll_}) {
        // A lane never used reports the epoch as its last use, so it counts as long idle and gets
        // its connection opened early.
        if (lane->busy() == 0 && now.micros() - lane->lastUsed().micros() >= periodMicros)
            startTask(QStringLiteral("lanes"), warm(lane, url));
    }
}

}  // namespace velto
