#pragma once
// Session codes in chat: the invitation a host sends the people who joined its session (once
// per code and person, also across restarts, since the service keeps one message per client
// id), and the code found inside a chat text. The holder invites joiners; the invitation card
// and the session flows read codes out of texts.
#include "account/src/services/device_account.h"
#include "session_share/src/models/session_payload.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageService;
class SessionController;

class SessionInvites : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultLead = QStringLiteral("Join my sharing session:");
    static inline const QString joinAgainLead =
        QStringLiteral("Here is my sharing session, to join it again any time:");
    static inline const QString notSignedIn = QStringLiteral("Not signed in.");

    // Where invitations go out; instance() fills it from the chat engine and the account.
    struct Services {
        std::function<std::optional<DeviceAccount>()> account{};
        std::function<MessageService*()> messages{};
        std::function<QCoro::Task<>()> refreshChats{};
        // Whether the friends list holds this member as a friend on the service.
        std::function<bool(qint64 userId)> isFriend{};
    };

    explicit SessionInvites(Services services, QObject* parent = nullptr);
    static SessionInvites& instance();

    // Fails with "Not signed in." or the chat service's failure; records the send once it went.
    QCoro::Task<> send(qint64 userId, QString code, QString lead = defaultLead);
    void noteSent(const QString& code, qint64 userId);
    bool wasSent(const QString& code, qint64 userId) const;
    static QString clientIdFor(const QString& code, qint64 userId);
    // The first code in the text that decodes, or none.
    static std::optional<QString> codeIn(const QString& text);
    // The text without the first occurrence of the code, trimmed.
    static QString without(const QString& text, const QString& code);
    // Asks the chat engine to refresh now, without waiting.
    void refreshChats();

    // Sends the hosted session's code to every present joiner who is a friend on the service
    // and has not had it yet; one send per person at a time.
    void inviteJoiners(const SessionController& session);
    // The session was closed: sends still running no longer hold their person.
    void forgetInviting() { inviting_.clear(); }

private:
    QCoro::Task<> invite(qint64 userId, QString code);

    Services services_;
    QHash<QString, QSet<qint64>> sent_;
    QSet<qint64> inviting_;
};

}  // namespace velto
