/*
 * Turns the fields of a chat line into the words, ranges, sums and icon names that its bubble and
 * cards show. The functions hold no state and take what they need as arguments, so they can be
 * called in any order. Some build on each other: the count from tickCount() is worded by
 * tickWords(), and the answer from inviteAnswerOf() by inviteAnswerText(). An empty string, list
 * or optional stands for having nothing to show or no answer yet.
 */
#include "chat_ui/src/lines/bubble_words.h"

#include "words/src/velto_when.h"

#include <QRegularExpression>

namespace velto::bubble_words {

QString selfDestructLeft(Timestamp expiresAt, Timestamp now) {
    const qint64 left = (expiresAt.millis() - now.millis()) / 1000;
    // Also catches a time already past, where the difference is negative.
    if (left < 60) return QStringLiteral("now");
    if (left < 3600) return QString::number(left / 60) + QLatin1Char('m');
    // Hours run up to 47, so this test must come before the hours: 47 h 59 min gives "47h", 48 h
    // gives "2d" and 71 h still "2d".
    if (left >= 48 * 3600) return QString::number(left / 86400) + QLatin1Char('d');
    return QString::number(left / 3600) + QLatin1Char('h');
}

QString groupAudienceLabel(const ChatLine& line, qint64 me, const std::function<QString(qint64 userId)>& nameOf) {
    // For an own line `me` is taken as the author, whatever fromUserId holds.
    const qint64 author = line.fromMe ? me : line.fromUserId;
    if (line.extras().audience == QLatin1String("staff")) return QStringLiteral("Admins only");
    if (line.extras().audience == QLatin1String("pair")) return QStringLiteral("Only you two");
    if (line.extras().audience != QLatin1String("private")) return {};
    // A private line without a valid counterpart names nobody.
    if (line.extras().audienceWith < 1) return QStringLiteral("Private");
    const bool iWrote = author == me;
    if (line.extras().audienceWith == me) {
        if (iWrote) return QStringLiteral("Private · you and the admins");
        return QStringLiteral("Private · you and ") + nameOf(author);
    }
    if (iWrote) return QStringLiteral("Private · you and ") + nameOf(line.extras().audienceWith);
    return QStringLiteral("Private · ") + nameOf(line.extras().audienceWith) + QStringLiteral(" and the admins");
}

std::vector<Mark> markedRanges(const QString& text, const QStringList& terms) {
    QStringList alternatives;
    for (const QString& term : terms) {
        const QString trimmed = term.trimmed();
        // Escaped so that a term such as "a.b" finds only a real dot and an unbalanced bracket
        // cannot break the pattern.
        if (!trimmed.isEmpty()) alternatives.append(QRegularExpression::escape(trimmed));
    }
    // An empty pattern would match at every position with length 0.
    if (alternatives.isEmpty()) return {};
    // Alternatives are tried from left to right, which gives the earlier term its precedence. In
    // "banana" the terms "an", "ana" mark 1 to 2 and 3 to 4; in the order "ana", "an" the only
    // mark is 1 to 3.
    const QRegularExpression pattern(alternatives.join(QLatin1Char('|')), QRegularExpression::CaseInsensitiveOption);
    std::vector<Mark> marks;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Start and length count UTF-16 units as QString does, so an emoji may take two or more.
        if (match.capturedLength() > 0) marks.push_back(Mark{int(match.capturedStart()), int(match.capturedLength())});
    }
    return marks;
}

int tickCount(const ChatLine& line) {
    if (!line.fromMe || line.status != ChatStatus::sent || line.serverId < 0) return 0;
    // The highest state is asked first, so a line with a read time shows 3 even without a delivery
    // time.
    if (line.readAt) return 3;
    if (line.deliveredAt) return 2;
    return 1;
}

QString tickWords(int count) {
    switch (count) {
    case 3: return QStringLiteral("Seen");
    case 2: return QStringLiteral("Delivered");
    // 0 lands here too, so the words fit only a line whose tickCount() is above 0.
    default: return QStringLiteral("Sent");
    }
}

std::vector<ReactionSum> reactionSums(const QList<ChatReaction>& reactions, qint64 me) {
    std::vector<ReactionSum> sums;
    for (const ChatReaction& reaction : reactions) {
        auto it = std::find_if(sums.begin(), sums.end(), [&](const ReactionSum& sum) { return sum.emoji == reaction.emoji; });
        // The insertion may move the vector's storage, so `it` is taken anew from it before use.
        if (it == sums.end()) it = sums.insert(sums.end(), ReactionSum{reaction.emoji, 0, false});
        // Sums the times, not the entries: one member with 3 and another with 1 of the same emoji
        // give 4.
        it->count += reaction.times;
        if (reaction.userId == me) it->mine = true;
    }
    return sums;
}

QString reactionBadge(const QList<ChatReaction>& reactions) {
    QStringList emojis;
    for (const ChatReaction& reaction : reactions) {
        if (!emojis.contains(reaction.emoji)) emojis.append(reaction.emoji);
    }
    QString badge = emojis.mid(0, 3).join(QString());
    // Counts entries, unlike reactionSums(): two thumbs and a heart give both emojis and "3",
    // while a single entry gives no number, however many times it holds.
    if (reactions.size() >= 2) badge += QLatin1Char(' ') + QString::number(reactions.size());
    return badge;
}

QString albumWords(const std::vector<const ChatLine*>& lines) {
    QStringList words;
    for (const ChatLine* line : lines) {
        const QString text = line->text.trimmed();
        // The locked text stands in for a body that cannot be opened and is no caption, so it is
        // left out like a blank one.
        if (text.isEmpty() || text == lockedText) continue;
        words.append(text);
    }
    return words.join(QLatin1Char('\n'));
}

QString mediaLabel(const ChatAttachment& attachment) {
    QStringList parts;
    if (!attachment.isCallRecording()) parts.append(attachment.label());
    parts.append(ChatAttachment::lengthOf(attachment.lengthSeconds()));
    if (attachment.bytes > 0) parts.append(velto_when::fileSize(attachment.bytes));
    // Parts without text go before the join, or separators would stand next to each other.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString minutesAndSeconds(qint64 seconds) {
    // The seconds are padded to two digits with zeros: 65 gives 65 / 60 = 1 and 65 % 60 = 5, so
    // "1:05".
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString voiceLabel(const ChatAudio& audio) {
    const QString title = audio.title.isEmpty() ? QStringLiteral("Voice note") : audio.title;
    if (audio.seconds && *audio.seconds > 0) return title + QStringLiteral(" · ") + minutesAndSeconds(*audio.seconds);
    return title;
}

QString delayedNote(const ChatLine& line) {
    const QString dot = QStringLiteral(" \u00B7 ");
    // A line that is not held depends on its send time alone. Past this block `held` is set, which
    // the dereference further down relies on.
    if (!line.extras().held) {
        if (!line.extras().sendAt) return QStringLiteral("Waiting to send");
        return QStringLiteral("Delayed") + dot + QStringLiteral("sends ") + velto_when::sendsIn(*line.extras().sendAt);
    }
    if (!line.extras().heldDetail.isEmpty()) return QStringLiteral("Waiting") + dot + line.extras().heldDetail;
    // For "unread" the opening of the chat decides, even if a time is set. A held line without a
    // time gets the same words, so the last return can read sendAt.
    if (*line.extras().held == QLatin1String("unread") || !line.extras().sendAt) return QStringLiteral("Waiting \u00B7 sends when they open the chat");
    return QStringLiteral("Waiting") + dot + QStringLiteral("sends ") + velto_when::sendsIn(*line.extras().sendAt);
}

QString notSent(const QString& heldDetail) {
    if (heldDetail.isEmpty()) return QStringLiteral("Not sent · tap to try again");
    return QStringLiteral("Not sent · ") + heldDetail + QStringLiteral(" · tap to try again");
}

QString inviteText(const QString& inviter, const QString& groupName, qint64 memberCount) {
    // With no inviter, the group "Chess" and 1 member this gives: Someone invited you to "Chess"
    // (1 person). A count below 1 leaves the brackets out.
    QString text = (inviter.isEmpty() ? QStringLiteral("Someone") : inviter) + QStringLiteral(" invited you to \"") +
                   (groupName.isEmpty() ? QStringLiteral("a group") : groupName) + QLatin1Char('"');
    if (memberCount >= 1) {
        text += QStringLiteral(" (") + QString::number(memberCount) + QLatin1Char(' ') +
                (memberCount == 1 ? QStringLiteral("person") : QStringLiteral("people")) + QLatin1Char(')');
    }
    return text + QLatin1Char('.');
}

QString inviteAnswerText(const std::optional<QString>& answer) {
    // An empty optional equals none of these strings, so an open invitation falls through to the
    // last sentence, as does an unknown answer.
    if (answer == QLatin1String("accepted")) return QStringLiteral("You accepted: you are in the group.");
    if (answer == QLatin1String("declined")) return QStringLiteral("You declined.");
    if (answer == QLatin1String("withdrawn")) return QStringLiteral("The invitation was withdrawn.");
    return QStringLiteral("You see nothing of the group until you accept.");
}

std::optional<QString> inviteAnswerOf(const ChatLine& line, const QString& groupStatus) {
    // An answer stored on the line wins over the group's present status. Any status not listed
    // gives none, and inviteCardBlock() then offers its two buttons.
    if (line.extras().groupInviteAnswer) return line.extras().groupInviteAnswer;
    if (groupStatus == QLatin1String("member")) return QStringLiteral("accepted");
    if (groupStatus == QLatin1String("declined")) return QStringLiteral("declined");
    if (groupStatus == QLatin1String("removed")) return QStringLiteral("withdrawn");
    return std::nullopt;
}

QString deleteAnswerText(const std::optional<QString>& answer) {
    if (answer == QLatin1String("deleted")) return QStringLiteral("You deleted your copy from the server too.");
    if (answer == QLatin1String("kept")) return QStringLiteral("You kept your copy.");
    return QStringLiteral("Your copy stays on the server until you say so; yours alone goes, on all your devices.");
}

QString keysFoundText(int count) {
    if (count < 1) return QStringLiteral("No key for this message on any of your devices. It stays as it is.");
    return QStringLiteral("Key found: ") + QString::number(count) + QLatin1Char(' ') +
           (count == 1 ? QStringLiteral("message") : QStringLiteral("messages")) + QStringLiteral(" opened.");
}

// A line without call data still counts when it is a notice whose id starts with "call";
// callLook() then reads its text instead.
bool isCallLine(const ChatLine& line) { return bool(line.call) || (line.notice && line.id.startsWith(QLatin1String("call"))); }

CallLook callLook(const ChatLine& line) {
    const bool video = line.call ? line.call->video : line.text.contains(QLatin1String("video"));
    const bool missed = line.call ? line.call->missed() : line.text.startsWith(QLatin1String("Missed"));
    // Missed comes before video, so the text "Missed video call" gives the call_missed icon. The
    // text tests are case-sensitive.
    if (missed) return {QStringLiteral("call_missed"), true};
    if (video) return {QStringLiteral("videocam"), false};
    return {line.fromMe ? QStringLiteral("call_made") : QStringLiteral("call_received"), false};
}

std::optional<AttachmentMark> attachmentMark(const ChatLine& line) {
    if (!line.attachment) return std::nullopt;
    const QString& name = line.attachment->name;
    if (name.startsWith(QLatin1String("selfie-send-"))) return AttachmentMark{QStringLiteral("camera_front"), QStringLiteral("Selfie send")};
    // With addTo other than 0 such a name matches none of the prefixes below either, so the line
    // gets no mark.
    if (name.startsWith(QLatin1String("reaction-picture-")) && line.extras().addTo == 0) {
        return AttachmentMark{QStringLiteral("add_reaction"), QStringLiteral("Reaction video request")};
    }
    if (name.startsWith(QLatin1String("call-recording-"))) return AttachmentMark{QStringLiteral("fiber_manual_record"), QStringLiteral("Call recording")};
    if (name.startsWith(QLatin1String("video-message-"))) return AttachmentMark{QStringLiteral("videocam"), QStringLiteral("Video note")};
    if (name.startsWith(QLatin1String("selfie-video-"))) return AttachmentMark{QStringLiteral("video_camera_front"), QStringLiteral("Selfie video")};
    return std::nullopt;
}

}  // namespace velto::bubble_words
