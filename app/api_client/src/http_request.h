#pragma once
// The plain HTTP records that travel through the connection lanes: a prepared request, the
// whole answer of a call once its body has been read, and the failure of a request that got
// no answer. The service client builds requests from these; raw uploads and downloads too.
#include "toolkit_core/src/described_error.h"
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace velto {

// Request headers by name. Later entries for the same name replace earlier ones.
using HttpHeaders = QMap<QString, QString>;
// Answer headers as the service sent them, in order.
using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // A streamed body, sent instead of `body` (multipart uploads). The lane keeps it alive
    // until the request is over; it must know its size.
    std::shared_ptr<QIODevice> bodyDevice;
    // At most this many bytes of the answer wait in memory for the reader (0: no limit). Set
    // before the request goes out, so that nothing more arrives in the meantime.
    qint64 readBufferBytes = 0;

    // The first header of that name, in any letter case; empty when absent.
    QString header(const QString& name) const;
};

// An answer read to its end.
struct HttpAnswer {
    int status = 0;
    QString reason;
    HttpHeaderList headers;
    QByteArray body;

    // The first header of that name, in any letter case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// A request that got no answer: the connection failed, was closed by force or broke before
// the answer's end. Its text never carries the address's query (which may hold a token). The
// kit's error sentences read it as a failure of the network.
class HttpTransportError : public std::runtime_error, public DescribedError {
public:
    using std::runtime_error::runtime_error;
    bool isNetworkFailure() const override { return true; }
};

}  // namespace velto
