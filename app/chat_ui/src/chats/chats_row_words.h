#pragma once
// What one row of the chats list says: its title, its one-line words (the draft line wins),
// its time words and its unseen count, what leads it and whether a blocked pill follows the
// name, read from the services when the row is drawn.
#include "toolkit_core/src/timestamp.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace velto {

class ChatsListModel;
class Conversation;
struct ChatsRow;

// A mark after a chat's name: muted, pinned, calls to voicemail, hidden from them, or a
// person switch that is on.
struct ChatsRowMark {
    QString icon;
    QColor colour;
    QString words;  // its tooltip and what a screen reader says
};

// A piece of the draft line; the marked ones ("Draft: ", the saved count) are red and bold.
struct ChatsRowRun {
    QString text;
    bool marked = false;
    bool operator==(const ChatsRowRun&) const = default;
};

struct ChatsRowWords {
    QString title;
    QString subtitle;
    bool draft = false;      // the subtitle is the draft line, in draftRuns
    bool bold = false;       // unseen words
    QString when;
    int unseen = 0;
    qint64 userId = 0;       // the person of the avatar, 0 for none
    QString initialsOf;      // the name the avatar's initials come from
    std::optional<QColor> colour;  // the title's colour: the friend's, or the member's own
    std::vector<ChatsRowMark> marks{};
    std::vector<ChatsRowRun> draftRuns{};
    QString blocked;         // the blocked pill after a person's name; empty when not blocked
    QString titleNote;       // after the Yourself title, in the primary colour
    qint64 circleId = 0;     // a circle's picture leads the row
    bool group = false;      // a group's icon leads the row
    bool chatIcon = false;   // a friend without a chat: a chat icon ends the row
    bool open = false;       // a threads link whose threads are unfolded
};

// `context` gives the theme of the colours.
ChatsRowWords chatsRowWords(const ChatsListModel& model, const ChatsRow& row, const QWidget* context = nullptr);
// The time of a row: the clock within the same day, else the date.
QString chatsWhen(Timestamp at, Timestamp now);
// The marks of a chat, in the order they stand after its name.
std::vector<ChatsRowMark> chatsRowMarks(const Conversation& chat);
// "Draft: …", "2 drafts saved", or empty.
QString chatsDraftLine(const QString& currentText, int savedCount);
// The same line in its pieces; none when there is no draft line.
std::vector<ChatsRowRun> chatsDraftRuns(const QString& currentText, int savedCount);

}  // namespace velto
