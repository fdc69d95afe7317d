#pragma once
// The message menu of one chat line: the line at the top, the quick reactions, a row of main
// tiles and a list of further actions in which contributed actions sit under their group names.
// The menu only answers what was picked; the page decides what applies and carries it out.
// messageMenuPlan is the menu's content worked out from the line and the page's inputs, apart
// from its drawing, so that it can be read without widgets.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "chat_ui/src/lines/chat_enums.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

// What the member picked: at most one of the three is set.
struct MessageMenuAnswer {
    std::optional<ChatLineAction> action{};
    std::optional<QString> emoji{};
    std::optional<ChatMessageAction> extension{};
};

// What the page tells the menu about the line.
struct MessageMenuInputs {
    bool mayEdit = false;
    bool info = false;
    bool merge = false;
    bool pin = false;
    bool react = false;
    bool reply = false;
    bool report = false;
    std::vector<ChatMessageAction> extensionActions{};
    qint64 me = 0;
    bool quick = false;
    std::optional<QString> privateReplyWords{};
    bool replyIsPublic = false;
};

struct MessageMenuEntry {
    QString icon;
    bool selectTextIcon = false;  // drawn instead of the icon
    QString title;
    std::optional<QString> subtitle{};
    bool danger = false;
    std::optional<QString> group{};
    MessageMenuAnswer answer{};
};

struct MessageMenuPlan {
    QString lineText;  // what the top of the menu shows of the line
    bool ownLine = false;
    bool react = false;
    QStringList ownReactions;
    std::vector<MessageMenuEntry> tiles;
    std::vector<MessageMenuEntry> further;
};

// The heart with its emoji presentation selector, then the other seven, in the menu's order.
const QStringList& quickReactions();

// The words that Copy, Select text and Report use: the text when it is not blank, else the
// longer of the stored transcript and the transcript in progress, trimmed.
QString lineWords(const ChatLine& line);
// The same with the transcript in progress given (none when there is none).
QString lineWords(const ChatLine& line, const std::optional<QString>& transcriptInProgress);

MessageMenuPlan messageMenuPlan(const ChatLine& line, const MessageMenuInputs& inputs, const QString& words);

// The entries of the further list that are drawn together under one group row: a group's name
// is one only when it holds two or more entries.
bool groupsTogether(const std::vector<MessageMenuEntry>& further, const QString& group);

// Opens the menu as a bottom sheet; none when it was closed without a choice.
QCoro::Task<std::optional<MessageMenuAnswer>> showMessageMenu(const QWidget* context, ChatLine line,
                                                              MessageMenuInputs inputs);

}  // namespace velto
