/*
 * Turns call facts into the words the call screens show, and decides from a call's state whether a
 * voicemail is offered. The functions keep no state and depend only on their arguments. Names are
 * trimmed before use, and a blank one is replaced by a pronoun or by the caller's own word.
 */
#include "chat_advanced/src/calls/ui/call_words.h"

namespace velto {

// A negative length counts as zero; 125 gives "2:05".
QString callTalkTime(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString nameOr(const QString& name, const QString& otherwise) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? otherwise : trimmed;
}

// The order of the checks matters. A call that was up is always "Answered", with a reason added
// for the time limit or a lost connection. Next missed() decides, before the outcome is compared,
// and an outcome that matches nothing ends as "Ended".
QString callResult(const ChatCall& call) {
    // Added only to the missed, declined and refused results; the others leave the reason out.
    QString suffix;
    if (call.reason == QLatin1String("dnd")) suffix = QStringLiteral(" (Do Not Disturb)");
    if (call.reason == QLatin1String("nocalls")) suffix = QStringLiteral(" (No calls was on)");
    const QString& outcome = call.outcome;
    if (call.up) {
        if (outcome == QLatin1String("limit")) return QStringLiteral("Answered · ended at the time limit");
        if (outcome == QLatin1String("failed")) return QStringLiteral("Answered · the connection was lost");
        return QStringLiteral("Answered");
    }
    if (call.missed()) return QStringLiteral("Missed") + suffix;
    if (outcome == QLatin1String("cancelled"))
        return call.out ? QStringLiteral("Cancelled: you hung up before they answered")
                        : QStringLiteral("Cancelled: they hung up before you answered");
    if (outcome == QLatin1String("declined"))
        return (call.out ? QStringLiteral("Declined by them") : QStringLiteral("Declined by you")) + suffix;
    if (outcome == QLatin1String("busy")) return QStringLiteral("Busy: already on another call");
    if (outcome == QLatin1String("refused")) return QStringLiteral("Not taking calls") + suffix;
    if (outcome == QLatin1String("failed")) return QStringLiteral("Could not connect");
    if (outcome == QLatin1String("limit")) return QStringLiteral("Ended at the time limit");
    if (outcome == QLatin1String("missed") && call.out) return QStringLiteral("No answer");
    return QStringLiteral("Ended");
}

// With a peer named " Ana " who records, the first line is "ANA IS RECORDING THIS CALL."; a blank
// name gives "THEY ARE". Only the line for the recording made here can mention video, and both
// lines appear when both sides record.
QStringList recordingBarLines(const QString& peerName, bool theyRecord, bool recordingHere, bool withVideo,
                              const QString& nickname) {
    QStringList lines;
    if (theyRecord) {
        const QString who = peerName.trimmed().isEmpty() ? QStringLiteral("THEY ARE")
                                                         : peerName.trimmed().toUpper() + QStringLiteral(" IS");
        lines.append(who + QStringLiteral(" RECORDING THIS CALL."));
    }
    if (recordingHere) {
        const QString who = nickname.trimmed().isEmpty() ? QStringLiteral("YOU ARE")
                                                         : nickname.trimmed().toUpper() + QStringLiteral(" IS");
        lines.append(who + QStringLiteral(" RECORDING THIS CALL") + (withVideo ? QStringLiteral(" WITH VIDEO") : QString()) +
                     u'.');
    }
    return lines;
}

// The pill for this side always says "You"; only theirs carries a name.
QStringList mutedPillWords(const QString& peerName, bool muted, bool theyMuted) {
    QStringList words;
    if (muted) words.append(QStringLiteral("You are muted"));
    if (theyMuted) {
        const QString trimmed = peerName.trimmed();
        words.append((trimmed.isEmpty() ? QStringLiteral("They are") : trimmed + QStringLiteral(" is")) +
                     QStringLiteral(" muted"));
    }
    return words;
}

// All conditions must hold: an incoming call, a peer without a user id, a call not yet ended or an
// outcome such as "busy" offers none.
bool offersVoicemail(const CallState& state) {
    static const QStringList unanswered{QStringLiteral("refused"), QStringLiteral("missed"), QStringLiteral("declined")};
    return state.outgoing && state.peerUserId > 0 && state.phase == CallPhase::ended && unanswered.contains(state.outcome);
}

}  // namespace velto
