#pragma once
// What the call engine asks of one call's media and WebRTC peer connection. The engine opens
// one per call (microphone, and camera for video, come with it) and drops it when the call
// ends; the GStreamer connection and the tests' stand-in implement it.
#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class PeerConnection {
public:
    virtual ~PeerConnection() = default;

    // Makes an offer (receiving audio, and video when `video`) or the answer to the remote
    // offer, sets it as the local description and waits for gathering up to `gatherLimit`
    // (running out is no failure); the SDP text to send.
    virtual QCoro::Task<QString> makeOffer(bool video, std::chrono::milliseconds gatherLimit) = 0;
    virtual QCoro::Task<QString> makeAnswer(std::chrono::milliseconds gatherLimit) = 0;
    // `type` is "offer" or "answer"; throws when the description cannot be applied.
    virtual QCoro::Task<> setRemote(QString type, QString sdp) = 0;
    // One of their candidate lines (without "a=") for the media id `mid`; throws when refused.
    virtual QCoro::Task<> addCandidate(QString line, QString mid) = 0;
    // Stops the media and closes the connection; nothing is reported after it.
    virtual void close() = 0;

    // Set by the engine: a candidate found after the first gathering; the connection is up.
    std::function<void(const QString& candidate)> onCandidate;
    std::function<void()> onConnected;
};

}  // namespace velto
