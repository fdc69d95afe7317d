#pragma once
// A small plain-HTTP client for services on this computer's loopback interface. Unlike the
// connection lanes it has a limit on the connection and a separate one on the answer's head,
// both on the project clock; the body is then read to its end, as long as it keeps coming.
// Requests go out as HTTP/1.0, so answers come whole or up to the close, never in chunks. One
// connection per request, closed in every case.
#include "api_client/src/http_request.h"

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace velto {

struct LoopbackRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds connectLimit{10000};
    std::chrono::milliseconds headLimit{10000};
    // How long the body may stop between two pieces before the call fails.
    std::chrono::milliseconds stallLimit{60000};
};

// The whole answer. Throws HttpTransportError when there is no connection within the connect
// limit, no head within the head limit, an answer in chunks, a body that stops for the stall
// limit, or the connection breaks before the answer's end.
QCoro::Task<HttpAnswer> loopbackRequest(LoopbackRequest request);

}  // namespace velto
