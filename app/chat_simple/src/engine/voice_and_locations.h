#pragma once
// Voice notes and locations of a conversation: sending them, re-reading a live location from
// the service, telling that a location could not be given, and re-reading the locations a friend
// withheld. The chat engine (velto_chat.h) owns it; the composer, the location sheets and the
// live-location flows call it through `chat.voiceAndLocations()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/engine/system_messages.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LineSender;
class MessageSync;

class VoiceAndLocations {
public:
    // Lines kept here only get their ids from `lines`; a sent note asks `sync` for a poll and a
    // scheduled one has `lines`' scheduled lines follow it; the self chat's thread is named by
    // `system`; whether a direct peer link carries a live location now is the neighbours' `hooks`.
    VoiceAndLocations(ConversationBook& book, MessageService& service, ChatCalls& calls, FileSender& files, AccountSession& account,
                      ChatEvents& events, const ChatHooks& hooks, LineSender& lines, const SystemMessages& system,
                      MessageSync& sync)
        : book_(book),
          service_(service),
          calls_(calls),
          files_(files),
          account_(account),
          events_(events),
          hooks_(hooks),
          lines_(lines),
          system_(system),
          sync_(sync) {}

    // The new message's server id: 0 when none, negative for a line kept here only. A caller
    // that tries one note again passes the same `clientId` each time, so the service keeps one
    // message however many answers were lost; without one every call is a new note.
    QCoro::Task<qint64> sendVoiceNote(QString key, QByteArray bytes, QString fileName, std::optional<qint64> seconds,
                                      QString title, QString text, std::optional<ChatLine> replyTo = {},
                                      std::optional<QString> clientId = {});
    QCoro::Task<std::optional<ChatLine>> sendLocation(QString key, double latitude, double longitude,
                                                      std::optional<double> accuracy, QString caption = {},
                                                      qint64 liveMinutes = 0);
    QCoro::Task<std::optional<ChatLocation>> freshLocation(QString key, ChatLine line,
                                                           std::function<void(std::exception_ptr)> failed = {});
    QCoro::Task<std::optional<ChatLocation>> locationUnable(QString key, ChatLine line, qint64 tries);
    QCoro::Task<> seeWithheld(QString key);
    static QString soundMime(const QString& fileName);

private:
    ConversationBook& book_;
    MessageService& service_;
    ChatCalls& calls_;
    FileSender& files_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    LineSender& lines_;
    const SystemMessages& system_;
    MessageSync& sync_;
};

}  // namespace velto
