#pragma once
// The HTTP client that the whole library sends through (SharedHttp::client()): it spreads
// requests over single-connection lanes so that the chat engine's long poll never holds up
// short calls, keeps the two main lanes' connections warm while the app is in use, and can
// throw every connection away at once after a transport failure.
//
// Lanes: a main lane, a poll lane (only the long poll uses it, and only while the main lane
// is busy) and up to four extra lanes made on demand. A lane is busy from the moment a
// request is handed to it until its answer body has been read to the end or abandoned.
#include "api_client/src/http_request.h"
#include "api_client/src/lane_stream.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Lane;

class LaneClient {
public:
    static constexpr int kMaxExtraLanes = 4;
    static constexpr std::chrono::seconds kKeepWarmEvery{90};

    // `baseUrl` gives the address that keep-warm requests go to.
    explicit LaneClient(std::function<QString()> baseUrl = {});
    ~LaneClient();
    LaneClient(const LaneClient&) = delete;
    LaneClient& operator=(const LaneClient&) = delete;

    // Off in test runs (VELTO_TEST set), where no timer may send on its own.
    static bool keepWarm;

    // Sends on the lane chosen for the request and gives the answer once its status has
    // arrived; throws HttpTransportError when no answer came.
    QCoro::Task<std::unique_ptr<LaneStream>> send(HttpRequest request);
    QCoro::Task<std::unique_ptr<LaneStream>> get(const QUrl& url, const HttpHeaders& headers = {});
    QCoro::Task<std::unique_ptr<LaneStream>> head(const QUrl& url, const HttpHeaders& headers = {});
    QCoro::Task<std::unique_ptr<LaneStream>> post(const QUrl& url, const HttpHeaders& headers,
                                                  const QByteArray& body);

    // The chat engine's long poll: GET of exactly "/api/messages" with an "X-Connection-Id".
    static bool isPoll(const HttpRequest& request);

    // New main and poll lanes, no extra lanes; every request on the old lanes fails.
    void reset();
    // Stops keeping warm and closes every lane by force.
    void close();

    int extraLaneCount() const { return int(extra_.size()); }
    // Requests handed to a lane whose answers are not finished yet, the long poll included.
    int busy() const;

private:
    std::shared_ptr<Lane> laneFor(const HttpRequest& request);
    void keepWarmTick();

    std::function<QString()> baseUrl_;
    std::shared_ptr<Lane> main_;
    std::shared_ptr<Lane> poll_;
    std::vector<std::shared_ptr<Lane>> extra_;
    Timer keepWarmTimer_;
    bool keepWarmStarted_ = false;
    Timestamp lastTraffic_;
};

}  // namespace velto
