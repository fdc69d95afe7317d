#pragma once
// More to do with one line from the message menu (reply or add full screen, share, save, file it
// under a thread, mark it seen, send a read-only copy of the chat), and two more ways to send from
// the send-more tray (a disappearing message, a silent online check). Each works through the
// chat's handle and its engine and keeps nothing between runs.
#include "chat_ui/src/extensions/chat_items.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

// What the message menu's further actions reach outside the chat engine.
class MessageActionServices {
public:
    // The signed-in device's token, empty when signed out.
    virtual QString deviceToken() const = 0;
    // Sends a silent ping to the friend of the chat; a sentence when it failed.
    virtual QCoro::Task<std::optional<QString>> pingSecretly(QString key, qint64 userId) = 0;
    // Whether the member may go on towards that friend ("mark it as seen"), asking to appear
    // online first where they appear offline.
    virtual QCoro::Task<bool> appearOnline(const QWidget* context, qint64 userId, QString action, QString name) = 0;

protected:
    ~MessageActionServices() = default;
};

class MessageActions {
public:
    // What the runs reach outside the chat engine: the process's own services unless a test
    // put others in place (they outlive their use; none puts the process's back).
    static MessageActionServices& services();
    static void useServices(MessageActionServices* services);
};

// The message menu's further actions, in order, then the own-video edits.
std::vector<ChatMessageAction> advancedMessageActions();
// "Disappearing message" and "Check if online".
std::vector<ChatSendOption> advancedSendOptions();

QCoro::Task<> forwardLine(QWidget* context, ChatHandle handle, ChatLine line);
QCoro::Task<> shareLineOut(QWidget* context, ChatHandle handle, ChatLine line);
QCoro::Task<> saveLineToPhone(QWidget* context, ChatHandle handle, ChatLine line);

// The sentence a flow shows for its failure: a service refusal's own sentence, else the error's
// text.
QString addOnFailure(std::exception_ptr error);

// "Velto voice note <ms>.m4a" for a voice note without a named attachment, else the
// attachment's name as a plain file name.
QString savedAudioName(const ChatLine& line);

}  // namespace velto
