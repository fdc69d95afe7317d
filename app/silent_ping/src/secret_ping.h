#pragma once
// The silent online check as it rides in chat bodies: the ping "BWSPING1 " with a fresh nonce,
// and the answer "BWSPONG1 " with a JSON object of the answer's extras, the nonce and the time
// of answering. VeltoSecretPings sends, takes and answers them.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct PingAnswer {
    Timestamp at;
    Json extras;  // an object
    QString nonce;
};

class SecretPing {
public:
    static QString ping(const QString& nonce);
    static QString lineId(const QString& nonce);
    static QString newNonce();

    static bool isPing(const QString& text);
    static bool isAnswer(const QString& text);
    static bool isSignal(const QString& text) { return isPing(text) || isAnswer(text); }

    // None for a ping without a nonce, or a text that is no ping.
    static std::optional<QString> nonceOf(const QString& text);
    // `extras` members first, then "nonce" and "at" (now, ISO-8601 in UTC).
    static QString answer(const QString& nonce, const Json& extras);
    static std::optional<PingAnswer> decodeAnswer(const QString& text);
};

}  // namespace velto
