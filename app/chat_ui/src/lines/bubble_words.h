#pragma once
// The words and small decisions of a chat bubble and its cards, worked out from the line
// alone: the time left of a self-destructing line, who may see a group line, where search
// terms are marked, ticks, reaction counts, album captions, media labels, the invitation and
// delete-request sentences and the look of a call line. The row painter reads them.
#include "chat_simple/src/models/chat_line.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velto::bubble_words {

// The text of a line whose body cannot be opened on this device.
inline const QString lockedText = QStringLiteral("🔒 Locked for your other devices: it cannot be opened on this one.");

// "now", "45m", "23h", "2d": what is left until the time, cut toward zero.
QString selfDestructLeft(Timestamp expiresAt, Timestamp now);

// Who may see a group line; empty for an ordinary one. `nameOf` gives a member's name.
QString groupAudienceLabel(const ChatLine& line, qint64 me, const std::function<QString(qint64 userId)>& nameOf);

// Where the terms occur in the text, ignoring case, taken literally; matches do not overlap and
// the earlier term wins where two start at one place.
struct Mark {
    int start = 0;
    int length = 0;
    bool operator==(const Mark&) const = default;
};
std::vector<Mark> markedRanges(const QString& text, const QStringList& terms);

// 3 seen, 2 delivered, 1 sent; 0 when the line shows no ticks.
int tickCount(const ChatLine& line);
QString tickWords(int count);

struct ReactionSum {
    QString emoji;
    qint64 count = 0;
    bool mine = false;
    bool operator==(const ReactionSum&) const = default;
};
// One entry per emoji in the order each first occurs, with the summed times.
std::vector<ReactionSum> reactionSums(const QList<ChatReaction>& reactions, qint64 me);
// The small badge of a grid cell: up to three emojis, then the number of entries from two.
QString reactionBadge(const QList<ChatReaction>& reactions);

// The captions of an album's lines, one per line, without blank and locked ones.
QString albumWords(const std::vector<const ChatLine*>& lines);
// "Photo · 1:05 · 2.1 MB": the label (not for a call recording), the length and the size.
QString mediaLabel(const ChatAttachment& attachment);
// "Voice note · 3:07": the title or "Voice note", then the length when above 0.
QString voiceLabel(const ChatAudio& audio);
// Minutes, ":" and two-digit seconds, the minutes without a leading zero (75:00).
QString minutesAndSeconds(qint64 seconds);
// "Not sent · tap to try again", with the held detail in the middle when there is one.
QString notSent(const QString& heldDetail);
// The note under a line that waits to go: delayed to a time, or held back until something
// happens.
QString delayedNote(const ChatLine& line);

// The group invitation card.
QString inviteText(const QString& inviter, const QString& groupName, qint64 memberCount);
QString inviteAnswerText(const std::optional<QString>& answer);
// The line's own answer, else the one its group status gives.
std::optional<QString> inviteAnswerOf(const ChatLine& line, const QString& groupStatus);
// The delete request card.
QString deleteAnswerText(const std::optional<QString>& answer);
// "Key found: 1 message opened." and the sentence for none.
QString keysFoundText(int count);

// The look of a call line: its icon name and whether it is drawn as missed.
struct CallLook {
    QString icon;
    bool missed = false;
};
bool isCallLine(const ChatLine& line);
CallLook callLook(const ChatLine& line);

// The marks over a line's content by its attachment's name: icon name and label.
struct AttachmentMark {
    QString icon;
    QString label;
};
std::optional<AttachmentMark> attachmentMark(const ChatLine& line);

}  // namespace velto::bubble_words
