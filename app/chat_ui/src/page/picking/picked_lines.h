#pragma once
// Several lines picked at once: which they are, their text for the clipboard, and deleting them
// together, for both sides where that can still be done and from this device otherwise.
#include "chat_simple/src/models/conversation.h"

#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class VeltoChat;

// The conversation's lines whose ids are picked, in conversation order.
std::vector<ChatLine> pickedLines(const Conversation& conversation, const QSet<QString>& picked);

// The picked lines as one text, a line each; with the author before each when the lines come
// from both sides or the chat is a group.
QString copiedText(const std::vector<ChatLine>& lines, bool group, const std::function<QString(const ChatLine&)>& authorOf);
QString copiedWords(int count);

// The question before deleting, and the sentence after.
QString deleteTitle(int count);
QString deleteWords(bool device);
QString deletedWords(bool device, int bothSides, int hereOnly);

struct PickedDelete {
    VeltoChat* chat = nullptr;
    QString key;
    bool group = false;
    bool device = false;  // On This Device or a circle's box
    std::function<void(const QString&)> say;
};
// Deletes the lines once the member said yes; completes with whether it went ahead.
QCoro::Task<bool> deletePicked(QWidget* context, PickedDelete parts, std::vector<ChatLine> lines);

}  // namespace velto
