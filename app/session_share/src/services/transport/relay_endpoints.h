#pragma once
// The service's relay as the session transports speak to it: its addresses, one JSON call on a
// channel's own HTTP client, the reading of an answer (a failed one becomes a RelayRefusal with
// the relay's close code), and the "meet" question of a host that opens another session's code.
// Relay calls carry the two JSON headers and never the account's credentials.
#include "platform/src/json.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class RelayEndpoints {
public:
    static constexpr std::chrono::seconds meetWait{6};
    static inline const QString stayHost = QStringLiteral("They are joining your session: you host it.");

    // The service's base address, "/api/relay/", the token as one URI component and, unless
    // empty, "/" and the action.
    static QUrl of(const QString& token, const QString& action);

    // The sentence for this device to stay host when the relay says so; none otherwise, also
    // when the relay cannot be asked.
    static QCoro::Task<std::optional<QString>> meet(QString ownKey, QString ownToken, QString theirToken);

    // One call: "POST" with the JSON text of `body`, or "GET" without a body. The answer's
    // object (an empty one when the body is no JSON object) for a status from 200 to 299;
    // RelayRefusal for any other status; std::runtime_error for a network failure and
    // TimeoutException when no answer came within `timeout` on the project clock.
    static QCoro::Task<Json> call(QNetworkAccessManager& client, QByteArray method, QUrl url, Json body,
                                  std::chrono::milliseconds timeout);
    // Calls of every relay client of this process on their way.
    static int callsInFlight();
    // Aborts the calls of `client` on their way; each ends with a network failure.
    static void abortCalls(QNetworkAccessManager& client);
};

}  // namespace velto
