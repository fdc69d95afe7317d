#include "session_share/src/services/transport/peer_link.h"

#include <QPointer>

namespace velto {

PeerLink::~PeerLink() = default;

void PeerLink::send(const WireMessage& frame) { sendText(frame.encode()); }

void PeerLink::startReading() {
    if (reading_) return;
    reading_ = true;
    drain();
}

void PeerLink::addFrame(WireMessage frame) {
    if (!incomingClosed_) add(std::move(frame));
}

void PeerLink::addError(std::exception_ptr error) {
    if (!incomingClosed_) add(error);
}

void PeerLink::endIncoming() {
    if (incomingClosed_) return;
    incomingClosed_ = true;
    add(Ended{});
}

void PeerLink::add(Event event) {
    kept_.push_back(std::move(event));
    if (reading_ && !draining_) drain();
}

// What arrives while a reader handles an event waits behind it, so the order holds.
void PeerLink::drain() {
    QPointer<PeerLink> self(this);  // a reader may drop the link while it handles an event
    draining_ = true;
    while (!kept_.empty()) {
        Event event = std::move(kept_.front());
        kept_.pop_front();
        if (auto* frame = std::get_if<WireMessage>(&event)) emit frameArrived(*frame);
        else if (auto* error = std::get_if<std::exception_ptr>(&event)) emit errorArrived(*error);
        else emit incomingEnded();
        if (!self) return;
    }
    draining_ = false;
}

}  // namespace velto
