#pragma once
// The control channel "velto-ctl" of the current call: a bye and its acknowledgement travel on
// it at once, and video signals ahead of their chat copies. It also holds the call's words
// channel "bw-choose". The call engine (velto_calls.h) owns one and hears what comes on it
// through CallControlListener.
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_data_channel.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

// What comes on the control channel, told to the call engine.
class CallControlListener {
public:
    // The channel opened.
    virtual void controlOpened() = 0;
    // A signal that rode on the channel, as its JSON text.
    virtual void signalOnControl(const QString& callId, const QString& body) = 0;
    virtual void byeOnControl(const QString& callId, const QString& reason) = 0;
    virtual void byeAckOnControl(const QString& callId) = 0;

protected:
    ~CallControlListener() = default;
};

class CallControl {
public:
    // `heard` outlives the channel.
    explicit CallControl(CallControlListener& heard) : heard_(heard) {}

    void watch(std::shared_ptr<RtcDataChannel> channel, const QString& callId);
    // Call words are for call add-ons, and none is registered: what comes is not read.
    void watchWords(std::shared_ptr<RtcDataChannel> channel) { words_ = std::move(channel); }
    bool open() const;
    // Says the text when the channel is open; a failure is a debug line.
    void say(const QString& text);
    // Says a bye and waits for its acknowledgement from then on.
    void sayBye(const QString& text);
    void byeAcknowledged();
    // Before the connection goes: waits a little for the bye's acknowledgement, or lets the
    // last text said leave. Ends quietly with `owner`.
    QCoro::Task<> settle(const QObject* owner, std::chrono::milliseconds ackWait, std::chrono::milliseconds settleFor);
    void close();
    void dropWords() { words_.reset(); }
    // Forgets the channels of the last call.
    void forget();

private:
    void heard(const QString& callId, const QString& text);

    CallControlListener& heard_;
    std::shared_ptr<RtcDataChannel> ctl_;
    std::optional<QString> callId_;
    std::optional<Timestamp> lastSaidAt_;
    std::shared_ptr<Completion<>> byeAck_;
    std::shared_ptr<RtcDataChannel> words_;
};

}  // namespace velto
