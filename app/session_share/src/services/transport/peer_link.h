#pragma once
// A two-way channel of session frames to one other device: the one interface of every
// transport (the local WebSocket, the relay) and of the sealed link on top of them.
//
// What arrives is kept until the link's reader attaches: the reader connects to the signals,
// then calls startReading(), which passes on what came before, in order, and everything after
// as it comes. After incomingEnded nothing more arrives.
#include "session_share/src/models/wire_message.h"

#include <QObject>
#include <exception>
#include <qcoro/qcorotask.h>
#include <deque>
#include <variant>

namespace velto {

class PeerLink : public QObject {
    Q_OBJECT
public:
    ~PeerLink() override;

    // Whether frames can still be sent.
    virtual bool isOpen() const = 0;
    // Hands one frame to the link and returns at once; on a link that is not open it is dropped.
    // The transports carry frames as the text WireMessage::encode writes.
    virtual void send(const WireMessage& frame);
    // The same for a frame already in that text form, sent as it is.
    virtual void sendText(const QString& text) = 0;
    // Ends the link; a second call does nothing.
    virtual QCoro::Task<> close() = 0;

    void startReading();
    bool isReading() const { return reading_; }
    // The incoming side has ended (incomingEnded was or will be the last thing passed on).
    bool incomingClosed() const { return incomingClosed_; }

signals:
    // The link's one reader may move the frame away: a frame can hold a tree of many thousands
    // of values, and a copy of it costs more than reading it did.
    void frameArrived(velto::WireMessage& frame);
    void errorArrived(std::exception_ptr error);
    void incomingEnded();

protected:
    explicit PeerLink(QObject* parent = nullptr) : QObject(parent) {}

    // Each does nothing once the incoming side has ended.
    void addFrame(WireMessage frame);
    void addError(std::exception_ptr error);
    void endIncoming();

private:
    struct Ended {};
    using Event = std::variant<WireMessage, std::exception_ptr, Ended>;

    void add(Event event);
    void drain();

    bool reading_ = false;
    bool draining_ = false;
    bool incomingClosed_ = false;
    std::deque<Event> kept_;
};

}  // namespace velto
