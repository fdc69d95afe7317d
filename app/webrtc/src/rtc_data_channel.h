#pragma once
// A data channel of a peer connection: text messages, in order and reliably unless its options
// say otherwise. Its events come on the UI loop; none comes after close().
#include "webrtc/src/rtc_types.h"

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
    virtual void close() = 0;

    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void(const QString& text)> onMessage;
};

}  // namespace velto
