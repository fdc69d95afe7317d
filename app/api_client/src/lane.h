#pragma once
// One connection lane: an HTTP client that keeps one connection to the service and one request
// on the wire at a time. Qt would open up to six connections per host for one manager, so the
// lane queues requests itself: the next request goes out when the answer before it has been
// read to its end or abandoned. Only LaneClient makes lanes.
#include "api_client/src/http_request.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <deque>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class LaneStream;

class Lane : public std::enable_shared_from_this<Lane> {
public:
    Lane();
    ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    // Requests handed to this lane whose answers are not finished (waiting ones included).
    int busy() const { return busy_; }
    // The last start or finish of a request; the epoch when never used.
    Timestamp lastUsed() const { return lastUsed_; }

    // Waits for the lane's turn, sends, and gives the answer once its status has arrived.
    // Throws HttpTransportError when no answer came.
    QCoro::Task<std::unique_ptr<LaneStream>> send(HttpRequest request);

    // Fails every request on this lane, waiting or on the wire, and drops its connection.
    void closeByForce();

private:
    friend class LaneStream;
    void releaseTurn();
    void passTurn();
    QNetworkReply* issue(const HttpRequest& request);

    QPointer<QNetworkAccessManager> manager_;
    int busy_ = 0;
    Timestamp lastUsed_;
    bool wireTaken_ = false;
    bool closed_ = false;
    std::deque<std::shared_ptr<Completion<>>> waiting_;
    QPointer<QNetworkReply> onWire_;
    Timer idleClose_;
};

}  // namespace velto
