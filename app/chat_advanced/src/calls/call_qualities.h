#pragma once
// The presets of sound and picture that both parties of a call agree on, as far as the call's
// route allows them, and Music mode with its microphone and even volume held. The call engine
// (velto_calls.h) owns one for its call; the call screens choose through VeltoCalls::qualities().
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_quality.h"
#include "chat_advanced/src/calls/call_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class CallQualities {
public:
    // Tasks end with `owner`.
    CallQualities(CallState& call, CallConnection& connection, CallLeveler& leveler, CallEvents& events, QObject* owner);

    // The presets the member may choose on the call's route.
    QList<AudioQuality> audioQualityChoices() const;
    QList<CallVideoQuality> videoQualityChoices() const;
    // `fromThem`: the other party chose it, and is not told back.
    void setAudioQuality(AudioQuality quality, bool fromThem = false);
    void setVideoQuality(CallVideoQuality quality, bool fromThem = false);
    void setMusicMode(bool on, bool fromThem = false);
    // The stereo option changed: in Music mode the microphone opens again with its channels.
    void stereoChanged();
    // The banner showed the quality sentence.
    void clearQualityNotice() { call_.qualityNotice.reset(); }
    // Their "quality" signal: "audio:", "video:" or "music:" and the preset or word they chose.
    void theirQuality(const QString& text);

private:
    bool tellQuality(const QString& text);
    QCoro::Task<> reviveMicrophone();

    CallState& call_;
    CallConnection& connection_;
    CallLeveler& leveler_;
    CallEvents& events_;
    QObject* owner_;
};

}  // namespace velto
