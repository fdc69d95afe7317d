#pragma once
// What the call engine (velto_calls.h) is given of the rest of the app: the chat, the keys, the
// routes and relays of direct_links and the call log.
#include "chat_advanced/src/calls/call_connection.h"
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

// What the call engine needs of the rest of the app; instance() fills it from the chat engine.
// The engine keeps it, and the call's parts read the routes, relays and call log through it.
struct CallSetup {
    MessageKeys* keys = nullptr;
    std::function<QCoro::Task<>(Json value)> prepare;
    // The signed-in member's own user id, 0 when signed out.
    std::function<qint64()> me;
    // Posts one chat text to a member as it is.
    std::function<QCoro::Task<>(qint64 to, QString body)> post;
    // The STUN URLs of the connection's first ICE server entry.
    QStringList stunServers = CallConnection::builtInStun;
    // The chat's name of the conversation with a member, else their friends-list label.
    std::function<QString(qint64 userId)> nameOf;
    // Whether the member shows as offline to that member.
    std::function<bool(qint64 userId)> hidesFrom;
    // The chat engine's quick poll, and its "keep syncing in the background" question.
    std::function<void(std::optional<std::chrono::milliseconds>)> quickPoll;
    std::function<void(std::function<bool()>)> busyWithCall;
    // The route last found to a member, and forgetting it; the relay servers of the service.
    std::function<std::optional<CallRoute>(qint64 userId)> storedRoute;
    std::function<void(qint64 userId)> forgetRoute;
    std::function<QCoro::Task<std::vector<RtcIceServer>>()> relayServers;
    // The call log: the record to the service, and the notice line into the conversation.
    std::function<QCoro::Task<>(Json record)> logCall;
    std::function<void(qint64 peerUserId, const ChatLine& line)> addCallLine;
    // A call ended: the chat engine stops when the app is in the background.
    std::function<void()> callEnded;
    // Tests a direct way to a member during a call (the route probe); none answers nothing.
    std::function<QCoro::Task<std::optional<CallRoute>>(qint64 userId)> probe;
    // Sends a part of a call recording as a file line into the chat with the member: the
    // sent line's server id; throws when it cannot be sent.
    std::function<QCoro::Task<std::optional<qint64>>(qint64 peerUserId, QByteArray bytes, QString name, QString caption)>
        sendRecording;
    // Starts the shared transcription of a sent recording part.
    std::function<void(qint64 peerUserId, qint64 serverId, QByteArray bytes, QString extension)> transcribeRecording;
};

}  // namespace velto
