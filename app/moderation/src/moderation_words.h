#pragma once
// The words the moderation console shows for reports and members: kinds and reasons in words,
// times, a tile's excerpt and facts line, a person card's lines, the summary and the "Now:" of
// the reported content. Plain functions, so the screens only place them.
#include "moderation/src/moderation_report.h"

#include <QDateTime>
#include <QString>

namespace velto::moderationWords {

// "Post", "Post reply", "Message" or "Member".
QString kindWord(const QString& kind);
// The reason key in words; an unknown key unchanged.
QString reasonWords(const QString& reason);
// Empty for no time; else the local day and clock (relative to `now`, local too).
QString when(const std::optional<Timestamp>& time, const QDateTime& now);

// The kind word, " · " and the reason words.
QString kindAndReason(const ModerationReport& report);
// The content, else the details; empty when both are.
QString excerpt(const ModerationReport& report);
// "#id · time · Closed: outcome · Suspended · n reports", the empty parts left out.
QString tileFacts(const ModerationReport& report, const QDateTime& now);

// "Reported <time>" and, for a closed report, ", closed <time> (<outcome>)".
QString summaryLine(const ModerationReport& report, const QDateTime& now);
// The PIN, "Velto #id" and, with state, "n report(s)".
QString personLine(const ModerationPerson& person, bool withState);
// "Suspended until lifted" or "Suspended until <time>", then ": <reason>"; empty when not suspended.
QString suspendedLine(const ModerationPerson& person, const QDateTime& now);
// "Now: Taken down", "Now: Still there" or "Now: Gone (deleted by its owner)".
QString nowLine(const ModerationReport& report);
// "Video, 3.4 MB".
QString videoWords(qint64 bytes);

}  // namespace velto::moderationWords
