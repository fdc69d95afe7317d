/*
 * Sets up a peer connection with its data channels and takes it down again. The sender calls
 * open() and then announce(), while the receiver calls open() and gets its file channel through
 * the connection's callback. Either side can then await the open channel, and messages that arrive
 * before both handlers are set wait in a queue. Waits run in short steps on the event loop, and
 * shared pointers held by the coroutines keep the objects alive across them.
 */
#include "chat_advanced/src/calls/beam_link.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <stdexcept>

namespace velto {

namespace {

// The polling step for both loops: 200 tries make 5 s for the "use" message and 400 tries make 10
// s for the file channel.
constexpr std::chrono::milliseconds step{25};
constexpr int useTries = 200;
constexpr int channelTries = 400;
constexpr std::chrono::seconds gatherWait{3};

}  // namespace

BeamChannel::BeamChannel(std::shared_ptr<RtcDataChannel> channel) : channel_(std::move(channel)) {
    channel_->onMessage = [this](const QString& text) {
        // A message goes straight through only when nothing is queued; otherwise it would overtake
        // older ones. Text is queued as UTF-8 bytes with the flag false, so both kinds share one
        // queue and keep their order.
        if (early_.empty() && onText_ && onBinary_) onText_(text);
        else early_.push_back({false, text.toUtf8()});
    };
    channel_->onBinary = [this](const QByteArray& bytes) {
        if (early_.empty() && onText_ && onBinary_) onBinary_(bytes);
        else early_.push_back({true, bytes});
    };
    channel_->onBufferedAmountLow = [this] {
        if (onLow) onLow();
    };
}

void BeamChannel::setOnText(std::function<void(const QString&)> handler) {
    onText_ = std::move(handler);
    handOn();
}

void BeamChannel::setOnBinary(std::function<void(const QByteArray&)> handler) {
    onBinary_ = std::move(handler);
    handOn();
}

void BeamChannel::close() {
    // The handlers are dropped before the channel closes, so closing it calls none of them.
    onText_ = nullptr;
    onBinary_ = nullptr;
    onLow = nullptr;
    channel_->close();
}

void BeamChannel::handOn() {
    // A handler may close the channel, which drops both.
    while (!early_.empty() && onText_ && onBinary_) {
        // Copied and taken off the queue before the call, so the handler sees a queue without this
        // message and the data stays valid whatever it does.
        const auto [binary, data] = early_.front();
        early_.pop_front();
        if (binary) onBinary_(data);
        else onText_(QString::fromUtf8(data));
    }
}

BeamLink::~BeamLink() {
    if (channel_) channel_->close();
    if (choose_) choose_->close();
    if (connection_) connection_->close();
}

void BeamLink::forget() {
    // The old connection stays until open() replaces it or closeSoon() takes it.
    channel_.reset();
    choose_.reset();
    linked_ = false;
}

void BeamLink::open(RtcConfiguration configuration) {
    if (!device_) throw std::runtime_error("direct connections are not available on this device");
    connection_ = device_->createPeerConnection(std::move(configuration));
    connection_->onConnectionStateChange = [this](RtcPeerConnectionState state) { stateChanged(state); };
    // The wrapper keeps what arrives before the receiving side sets its handlers.
    connection_->onDataChannel = [this](std::shared_ptr<RtcDataChannel> channel) {
        // A channel with another label, such as "bw-choose", is not kept on the receiving side.
        if (channel && channel->label() == fileLabel) channel_ = std::make_shared<BeamChannel>(std::move(channel));
    };
}

void BeamLink::announce() {
    // Needs open() first. The channels have to exist before the offer is created, or its
    // description would have no data section to negotiate.
    choose_ = connection_->createDataChannel(chooseLabel);
    channel_ = std::make_shared<BeamChannel>(connection_->createDataChannel(fileLabel));
}

void BeamLink::stateChanged(RtcPeerConnectionState state) {
    if (state == RtcPeerConnectionState::failed) {
        Q_EMIT failed();
        return;
    }
    // A connection can drop and come back to connected; linked_ lets only the first time through
    // until forget() clears it.
    if (state != RtcPeerConnectionState::connected || linked_) return;
    linked_ = true;
    Q_EMIT connected();
}

QCoro::Task<QString> BeamLink::gatherOn(RtcSessionDescription description) {
    auto gathered = std::make_shared<Completion<>>();
    // A local owner, since closeSoon() may empty connection_ while this coroutine waits.
    std::shared_ptr<RtcPeerConnection> connection = connection_;
    // Set before the local description, because that call starts the gathering and completion
    // could otherwise be missed.
    connection->onIceGatheringStateChange = [gathered](RtcIceGatheringState state) {
        if (state == RtcIceGatheringState::complete) gathered->complete();
    };
    auto setting = guarded(this, connection->setLocalDescription(description));
    co_await setting;
    if (connection->iceGatheringState() != RtcIceGatheringState::complete) {
        try {
            auto waiting = guarded(this, gathered->wait(std::chrono::milliseconds(gatherWait)));
            co_await waiting;
        } catch (const TimeoutException&) {
            // What was gathered so far goes.
        }
    }
    const std::optional<RtcSessionDescription> local = connection->localDescription();
    // The local description includes the candidates found so far; the text passed in is the
    // fallback when there is none.
    co_return local && !local->sdp.isEmpty() ? local->sdp : description.sdp;
}

QCoro::Task<> BeamLink::sayUse() {
    std::shared_ptr<RtcDataChannel> choose = choose_;
    if (!choose) co_return;
    // The loop also ends when the tries run out, so the send below may meet a channel that is
    // still not open.
    for (int i = 0; i < useTries && choose->readyState() != RtcDataChannelState::open; ++i) {
        auto waiting = guarded(this, delay(step));
        co_await waiting;
    }
    try {
        choose->send(QStringLiteral("use"));
    } catch (const std::exception&) {
        // The receiving side does not read it.
    }
}

void BeamLink::closeSoon() {
    // Moved out at once, so the link has no channel or connection from here on, and a beam opened
    // before the timer fires is not the one that gets closed. The timer's function owns the old
    // objects until then.
    std::shared_ptr<RtcPeerConnection> connection = std::move(connection_);
    std::shared_ptr<BeamChannel> channel = std::move(channel_);
    std::shared_ptr<RtcDataChannel> choose = std::move(choose_);
    closing_ = Timer::singleShot(std::chrono::milliseconds(0), [channel, choose, connection] {
        try {
            if (channel) channel->close();
            if (choose) choose->close();
            if (connection) connection->close();
        } catch (...) {
            debugLine(QStringLiteral("beam close: ") + errorText(std::current_exception()));
        }
    }, this);
}

QCoro::Task<std::shared_ptr<BeamChannel>> BeamLink::waitForChannel(std::function<bool()> transferring) {
    // Handed back as copies: GCC 12 moves from a member named in co_return, which left the beam without its channel.
    for (int i = 0; i < channelTries; ++i) {
        if (channel_ && channel_->open()) co_return std::shared_ptr<BeamChannel>(channel_);
        if (!transferring()) co_return std::shared_ptr<BeamChannel>();
        auto waiting = guarded(this, delay(step));
        co_await waiting;
    }
    // One last look, as the channel may have opened during the final step.
    const bool open = channel_ && channel_->open();
    co_return open ? std::shared_ptr<BeamChannel>(channel_) : std::shared_ptr<BeamChannel>();
}

}  // namespace velto
