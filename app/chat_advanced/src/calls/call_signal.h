#pragma once
// One call or file-beam signal: what two devices say to each other to set up, steer and end a
// call. It travels sealed in "BWCALL1 " chat lines (CallSignalCodec) and, once a call is up,
// as JSON on its control channel. A record: copy and change.
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

struct CallSignal {
    QString call{};  // the call id (a beam's id for file beams)
    QString type{};
    QString sdp{};
    QString reason{};
    bool video = true;  // false only in the offer of a voice call
    std::optional<qint64> max{};
    QString id{};  // the nonce that receivers drop repeats by
    bool early = false;
    QString by{};
    QString only{};
    bool canAddVideo = false;
    std::optional<QString> fileName{};
    std::optional<qint64> fileSize{};
    std::optional<QString> fileMime{};

    Json toJson() const;
    // None unless the value is an object with a non-empty text "call" and a text "type".
    static std::optional<CallSignal> fromJson(const Json& value);
    CallSignal withNonce(const QString& nonce) const;
    // A signal of the call with only its type, and its description when it carries one.
    static CallSignal of(const QString& callId, const QString& type, QString sdp = {});
};

}  // namespace velto
