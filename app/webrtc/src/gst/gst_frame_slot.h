#pragma once
// The far side's pictures on their way to the UI loop. Only the newest picture waits, and it is
// posted only when the one posted before was taken: a stalled loop holds one full copy of a
// picture, not a queue of them, and shows the newest when it runs again.
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/media_stream.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace velto {

// Made with std::make_shared: a posted take holds on to its slot.
class GstFrameSlot : public std::enable_shared_from_this<GstFrameSlot> {
public:
    using Deliver = std::function<void(const VideoFrame&)>;
    GstFrameSlot(GstMailboxRef mailbox, Deliver deliver) : mailbox_(std::move(mailbox)), deliver_(std::move(deliver)) {}

    // From the streaming thread: the picture replaces one still waiting.
    void put(VideoFrame frame) {
        {
            std::lock_guard lock(mutex_);
            newest_ = std::move(frame);
            if (std::exchange(posted_, true)) return;
        }
        mailbox_->post([self = shared_from_this()] { self->take(); });
    }

private:
    // On the UI loop.
    void take() {
        std::optional<VideoFrame> frame;
        {
            std::lock_guard lock(mutex_);
            posted_ = false;
            frame = std::exchange(newest_, std::nullopt);
        }
        if (frame) deliver_(*frame);
    }

    GstMailboxRef mailbox_;
    Deliver deliver_;
    std::mutex mutex_;
    std::optional<VideoFrame> newest_;
    bool posted_ = false;
};

}  // namespace velto
