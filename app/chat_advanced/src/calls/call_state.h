#pragma once
// The current call as the call screens read it: with whom and which way, its phase and status
// sentence, how it ended, and what the other side does. The call engine (velto_calls.h) keeps
// the one of its call; its parts read it.
#include "chat_advanced/src/calls/call_phase.h"
#include "chat_advanced/src/calls/call_quality.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <chrono>
#include <optional>

namespace velto {

struct CallState {
    CallPhase phase = CallPhase::idle;
    std::optional<QString> callId;
    qint64 peerUserId = 0;
    QString peerName;
    bool outgoing = false;
    bool videoCall = false;
    std::optional<QString> status;
    QString outcome;
    QString refusal;  // "dnd" or "voicemail" when the other side refused the call so
    Timestamp startedAt;
    std::optional<Timestamp> connectedAt;
    bool theirVideoOn = false;
    bool theirScreen = false;
    int theirVideoStarts = 0;
    bool theyRecord = false;
    bool theyMuted = false;
    bool theyAddVideo = false;

    // The route: the selected pair is direct; video is held to super data saver because the
    // call runs through the server.
    bool direct = false;
    bool serverSaver = false;
    // What this side sends, and a sentence about a change of it for the banner.
    CallVideoQuality videoQuality = CallVideoQuality::low;
    AudioQuality audioQuality = AudioQuality::superSaver;
    bool audioChosen = false;  // by either party, in this call
    std::optional<QString> qualityNotice;
    bool musicMode = false;
    int channelCount = 1;  // what the microphone really delivers
    bool muted = false;
    // Kept from call to call.
    bool speakerOn = false;
    bool frontCamera = true;
    bool switchingVideo = false;

    bool inProgress() const { return phase != CallPhase::idle && phase != CallPhase::ended; }
    // Whether the call `id` is the current one and still in that phase.
    bool still(const QString& id, CallPhase inPhase) const { return callId == id && phase == inPhase; }
    // The time since the call connected; zero when it did not.
    std::chrono::milliseconds length() const;
};

}  // namespace velto
