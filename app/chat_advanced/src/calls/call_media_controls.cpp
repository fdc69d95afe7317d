/*
 * Carries mute, speaker and camera choices into the call state, the connection and signals to the
 * other side, and takes in the other side's video offers and video words. setVideo and
 * onVideoOffer catch what switchVideo and answerVideo throw: the first turns it into a sentence
 * for the user, the second into a failed answer. Video words are "on", "off" and "screen";
 * theirState keeps the last valid one, to tell a new start from a repeat.
 */
#include "chat_advanced/src/calls/call_media_controls.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QRegularExpression>

namespace velto {

namespace {

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// The error as one sentence.
QString asSentence(QString text) {
    // " device busy" becomes "Device busy."; an empty text stays empty and gets no full stop.
    text = text.trimmed();
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

}  // namespace

CallMediaControls::CallMediaControls(CallState& call, CallConnection& connection, CallSender& sender, RtcDevice* device,
                                     CallEvents& events, QObject* owner)
    : call_(call), connection_(connection), sender_(sender), device_(device), events_(events), owner_(owner) {}

// A video call begins with their video taken as on, so a first "on" from them is not counted as a
// new start by theirState.
void CallMediaControls::begin(bool video) { theirVideo_ = video ? QStringLiteral("on") : QString(); }

void CallMediaControls::connected() {
    // Only a video call that connects with our camera off needs a word, since the other side may
    // take our video as on.
    if (!call_.videoCall || connection_.videoOn() || !call_.callId) return;
    CallSignal word = CallSignal::of(*call_.callId, QStringLiteral("video"));
    word.reason = onOff(false);
    CallSender& sender = sender_;
    // The capture refers to the sender itself, not to the local name, so it stays valid after this
    // function returns; the signal is copied.
    startOwnedTask(owner_, QStringLiteral("call signal"), [&sender, word] { return sender.signalFast(word); });
}

void CallMediaControls::setMuted(bool on) {
    call_.muted = on;
    connection_.setMuted(on);
    // Without a call the choice is still kept in the state and the connection; only the signal is
    // left out.
    if (call_.callId) {
        CallSignal mute = CallSignal::of(*call_.callId, QStringLiteral("mute"));
        mute.reason = onOff(on);
        sender_.signalLater(mute);
    }
    events_.notify();
}

void CallMediaControls::setSpeaker(bool on) {
    // A desktop plays through its one output: the choice is kept for the call screens.
    call_.speakerOn = on;
    events_.notify();
}

void CallMediaControls::switchCamera() {
    const std::shared_ptr<MediaStreamTrack> camera = connection_.videoTrack();
    if (!camera || !device_) return;
    try {
        // No answer from the device leaves frontCamera as it was, and the screens are not told.
        if (const std::optional<bool> front = device_->switchCamera(*camera)) {
            call_.frontCamera = *front;
            events_.notify();
        }
    } catch (...) {
        debugLine(QStringLiteral("switch camera: ") + errorText(std::current_exception()));
    }
}

// Throws on failure; setVideo catches it. The id is that of the call for which the switch was
// asked, and it is compared again after the camera has opened.
QCoro::Task<> CallMediaControls::switchVideo(QString id, bool on) {
    CallSignal word = CallSignal::of(id, QStringLiteral("video"));
    word.reason = onOff(on);
    // True means the switch is already done, so the bare word is enough and no offer is needed.
    if (connection_.turnVideo(on)) {
        auto sending = guarded(owner_, sender_.signalFast(word));
        co_await sending;
        co_return;
    }
    auto opening = guarded(owner_, connection_.turnVideoOn());
    const std::optional<QString> offer = co_await opening;
    if (!call_.speakerOn) setSpeaker(true);
    // Opening the camera can take long enough for the call to end or another to begin; an offer
    // for the old call must not go out then.
    if (offer && call_.callId == id) {
        CallSignal videoOffer = CallSignal::of(id, QStringLiteral("video-offer"), *offer);
        videoOffer.reason = QStringLiteral("on");
        auto sending = guarded(owner_, sender_.signalFast(videoOffer));
        // No offer came, but the call goes on: the other side still has to hear the new state.
        co_await sending;
    } else if (call_.callId == id && call_.inProgress()) {
        auto sending = guarded(owner_, sender_.signalFast(word));
        co_await sending;
    }
}

QCoro::Task<std::optional<QString>> CallMediaControls::setVideo(bool on) {
    // switchingVideo acts as a lock across the waits below: a second tap during a switch returns
    // at once. No text means there is nothing to tell the user.
    if (!connection_.peerConnection() || !call_.callId || call_.switchingVideo || on == connection_.videoOn())
        co_return std::nullopt;
    // Applies only to turning video on in a voice call; turning it off is not held up by what
    // their app can do.
    if (on && !call_.videoCall && !call_.theyAddVideo)
        co_return call_.peerName + QStringLiteral("'s Velto app cannot add video to a call yet, so this stays a voice call.");
    const QString id = *call_.callId;
    call_.switchingVideo = true;
    events_.notify();
    std::optional<QString> answer;
    // The failure must be held here. If it left this function, switchingVideo would stay set and
    // later calls of setVideo would do nothing.
    auto switching = attempt(switchVideo(id, on));
    if (const Attempt<> switched = co_await switching; !switched) {
        const QString error = errorText(switched.failure());
        static const QRegularExpression refused(QStringLiteral("NotAllowed|Permission|denied"),
                                                QRegularExpression::CaseInsensitiveOption);
        // "Permission denied" in any case of letters gives the fixed camera text; "device busy"
        // gives "Could not turn the camera on. Device busy."
        answer = refused.match(error).hasMatch()
                     ? cameraNotAllowed
                     : QStringLiteral("Could not turn the camera on. ") + asSentence(error);
    }
    call_.switchingVideo = false;
    events_.notify();
    co_return answer;
}

QCoro::Task<> CallMediaControls::onVideoOffer(CallSignal signal) {
    auto answering = attempt(answerVideo(signal));
    if (const Attempt<> answered = co_await answering; !answered) {
        debugLine(QStringLiteral("video offer: ") + errorText(answered.failure()));
        // Sent without a description, so the side that made the offer hears of the failure and is
        // not left without an answer.
        CallSignal failed = CallSignal::of(signal.call, QStringLiteral("video-answer"));
        failed.reason = QStringLiteral("failed");
        CallSender& sender = sender_;
        startOwnedTask(owner_, QStringLiteral("call signal"), [&sender, failed] { return sender.signalFast(failed); });
    }
}

QCoro::Task<> CallMediaControls::answerVideo(CallSignal signal) {
    auto answering = guarded(owner_, connection_.answerVideoOffer(signal.sdp, call_.outgoing));
    const std::optional<QString> sdp = co_await answering;
    // Without a description there is nothing to send back, and their video state stays as it was.
    if (!sdp) co_return;
    // An offer without a reason counts as "on". The state changes before the answer is sent, so it
    // holds even if the sending fails.
    theirState(signal.reason.isEmpty() ? QStringLiteral("on") : signal.reason);
    auto sending = guarded(owner_, sender_.signalFast(CallSignal::of(signal.call, QStringLiteral("video-answer"), *sdp)));
    co_await sending;
    auto lan = guarded(owner_, connection_.sendLan());
    co_await lan;
}

void CallMediaControls::theirState(const QString& word) {
    if (word == QLatin1String("on")) {
        // Counts a start only when their last word was not "on", our camera is off and the call is
        // connected. "off" then "on" adds one, a repeated "on" adds none, and "screen" then "on"
        // adds one again. The comparison needs the old theirVideo_, so that is updated last.
        if (theirVideo_ != QLatin1String("on") && !connection_.videoOn() && call_.phase == CallPhase::connected)
            ++call_.theirVideoStarts;
        call_.theirVideoOn = true;
        call_.theirScreen = false;
    } else if (word == QLatin1String("screen")) {
        call_.theirVideoOn = true;
        call_.theirScreen = true;
    } else if (word == QLatin1String("off")) {
        call_.theirVideoOn = false;
        call_.theirScreen = false;
    } else {
        // An unknown word changes nothing and is not remembered, so it cannot make the next "on"
        // look new.
        return;
    }
    theirVideo_ = word;
    events_.notify();
}

}  // namespace velto
