#pragma once
// A data channel of a peer connection: text and binary messages, in order and reliably unless its
// options say otherwise. Its events come on the UI loop; none comes after close().
#include "webrtc/src/rtc_types.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace velto {

class RtcDataChannel {
public:
    virtual ~RtcDataChannel() = default;

    virtual QString label() const = 0;
    virtual std::optional<int> id() const = 0;
    virtual RtcDataChannelState readyState() const = 0;
    // Throws when the channel is not open or the text could not be queued.
    virtual void send(const QString& text) = 0;
    // One binary message; throws as send() does.
    virtual void sendBytes(const QByteArray& bytes) = 0;
    // Bytes queued and not yet handed to the network; onBufferedAmountLow fires when it falls to
    // the threshold (0 at start).
    virtual qint64 bufferedAmount() const = 0;
    virtual void setBufferedAmountLowThreshold(qint64 bytes) = 0;
    virtual void close() = 0;

    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void(const QString& text)> onMessage;
    std::function<void(const QByteArray& bytes)> onBinary;
    std::function<void()> onBufferedAmountLow;
};

}  // namespace velto
