#pragma once
// Two ends of a plain session link in memory, for tests and benchmarks of what runs on links.
// A frame travels as its text, like on a socket, and arrives through the event loop in the
// order sent; a tap on the sending end may change a text or drop it (none). Closing one end
// ends the other after what was sent before.
#include "session_share/src/services/transport/peer_link.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velto::test {

class MemoryPeerLink : public PeerLink {
public:
    using Tap = std::function<std::optional<QString>(const QString& text)>;

    static std::pair<std::unique_ptr<MemoryPeerLink>, std::unique_ptr<MemoryPeerLink>> pair() {
        std::unique_ptr<MemoryPeerLink> one(new MemoryPeerLink);
        std::unique_ptr<MemoryPeerLink> other(new MemoryPeerLink);
        one->far_ = other.get();
        other->far_ = one.get();
        return {std::move(one), std::move(other)};
    }

    bool isOpen() const override { return open_; }

    void sendText(const QString& frame) override {
        if (!open_) return;
        sent.append(frame);
        std::optional<QString> text = tap ? tap(sent.last()) : sent.last();
        if (!text || !far_) return;
        QMetaObject::invokeMethod(
            far_.data(), [far = far_, text = *text] { if (far) far->arrive(text); }, Qt::QueuedConnection);
    }

    QCoro::Task<> close() override {
        closeNow();
        co_return;
    }

    // Ends this end now; the far end ends once what was sent before has arrived.
    void closeNow() {
        if (!open_) return;
        open_ = false;
        ++closes;
        if (far_)
            QMetaObject::invokeMethod(
                far_.data(), [far = far_] { if (far) far->farEnded(); }, Qt::QueuedConnection);
        endIncoming();
    }

    // The transport reports an error on this end's incoming side.
    void reportError(std::exception_ptr error) { addError(std::move(error)); }

    Tap tap;
    QStringList sent;  // the texts handed to this end, before the tap
    int closes = 0;

private:
    MemoryPeerLink() = default;

    void arrive(const QString& text) {
        if (!open_) return;
        if (auto frame = WireMessage::tryParse(text)) addFrame(*frame);
    }

    void farEnded() {
        open_ = false;
        endIncoming();
    }

    QPointer<MemoryPeerLink> far_;
    bool open_ = true;
};

}  // namespace velto::test
