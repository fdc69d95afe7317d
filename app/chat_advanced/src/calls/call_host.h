#pragma once
// What the call engine (velto_calls.h) is given of the rest of the app: the chat, the keys, the
// routes and relays of direct_links and the call log.
#include "chat_advanced/src/calls/call_route.h"
#include "platform/src/json.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MessageKeys;
struct ChatLine;

// The rest of the app as the call engine and its parts see it. The app's is made with the
// engine in instance(); it outlives the engine.
class CallHost {
public:
    // The keys that seal and open call signals, and readying a sealed text for them (it may
    // fetch a sender's keys).
    virtual MessageKeys& keys() = 0;
    virtual QCoro::Task<> prepare(Json value) = 0;
    // The signed-in member's own user id, 0 when signed out.
    virtual qint64 me() const = 0;
    // Posts one chat text to a member as it is.
    virtual QCoro::Task<> post(qint64 to, QString body) = 0;
    // The STUN URLs of the connection's first ICE server entry.
    virtual QStringList stunServers() const = 0;
    // The chat's name of the conversation with a member, else their friends-list label.
    virtual QString nameOf(qint64 userId) const = 0;
    // Whether the member shows as offline to that member.
    virtual bool hidesFrom(qint64 userId) const = 0;
    // The chat engine's quick poll, and its "keep syncing in the background" question.
    virtual void quickPoll(std::optional<std::chrono::milliseconds> every) = 0;
    virtual void busyWithCall(std::function<bool()> busy) = 0;
    // The route last found to a member, and forgetting it; the relay servers of the service.
    virtual std::optional<CallRoute> storedRoute(qint64 userId) const = 0;
    virtual void forgetRoute(qint64 userId) = 0;
    virtual QCoro::Task<std::vector<RtcIceServer>> relayServers() = 0;
    // The call log: the record to the service, and the notice line into the conversation.
    virtual QCoro::Task<> logCall(Json record) = 0;
    virtual void addCallLine(qint64 peerUserId, const ChatLine& line) = 0;
    // A call ended: the chat engine stops when the app is in the background.
    virtual void callEnded() = 0;
    // Tests a direct way to a member during a call (the route probe); none answers nothing.
    virtual QCoro::Task<std::optional<CallRoute>> probe(qint64 userId) = 0;
    // Sends a part of a call recording as a file line into the chat with the member: the sent
    // line's server id, none when there is no chat to send it to; throws when it cannot be sent.
    virtual QCoro::Task<std::optional<qint64>> sendRecording(qint64 peerUserId, QByteArray bytes, QString name,
                                                             QString caption) = 0;
    // Starts the shared transcription of a sent recording part.
    virtual void transcribeRecording(qint64 peerUserId, qint64 serverId, QByteArray bytes, QString extension) = 0;

protected:
    ~CallHost() = default;
};

}  // namespace velto
