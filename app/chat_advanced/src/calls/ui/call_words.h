#pragma once
// The words of the call screens, apart from the widgets that show them: the talk time, how a
// call ended, the recording bar and muted pills, and whether an ended call offers a voicemail.
#include "chat_advanced/src/calls/call_state.h"
#include "chat_simple/src/models/chat_call.h"

#include <QString>
#include <QStringList>

namespace velto {

// Whole minutes, a colon and two-digit seconds, with no hours: 7 s "0:07", 3,665 s "61:05".
QString callTalkTime(qint64 seconds);

// A name trimmed, or `otherwise` when nothing is left ("them", "They").
QString nameOr(const QString& name, const QString& otherwise);

// How a call of a call line ended, in words ("Declined by you (Do Not Disturb)").
QString callResult(const ChatCall& call);

// The lines of the recording bar, theirs first; none when nobody records.
QStringList recordingBarLines(const QString& peerName, bool theyRecord, bool recordingHere, bool withVideo,
                              const QString& nickname);

// The muted pills' words: mine first, then theirs.
QStringList mutedPillWords(const QString& peerName, bool muted, bool theyMuted);

// An outgoing call to a member that ended refused, missed or declined: the page offers a voicemail.
bool offersVoicemail(const CallState& state);

}  // namespace velto
