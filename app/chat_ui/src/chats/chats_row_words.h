#pragma once
// What one row of the chats list says: its title, its one-line words (the draft line wins),
// its time words and its unseen count, read from the services when the row is drawn.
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

struct ChatsRowWords {
    QString title;
    QString subtitle;
    bool draft = false;      // the subtitle is the red draft line
    bool bold = false;       // unseen words
    QString when;
    int unseen = 0;
    qint64 userId = 0;       // the person of the avatar, 0 for none
    QString initialsOf;      // the name the avatar's initials come from
    std::optional<QColor> colour;  // the title's colour: the friend's, or the member's own
    std::vector<ChatsRowMark> marks{};
};

// `context` gives the theme of the colours.
ChatsRowWords chatsRowWords(const ChatsListModel& model, const ChatsRow& row, const QWidget* context = nullptr);
// The time of a row: the clock within the same day, else the date.
QString chatsWhen(Timestamp at, Timestamp now);
// The marks of a chat, in the order they stand after its name.
std::vector<ChatsRowMark> chatsRowMarks(const Conversation& chat);
// "Draft: …", "2 drafts saved", or empty.
QString chatsDraftLine(const QString& currentText, int savedCount);

}  // namespace velto
