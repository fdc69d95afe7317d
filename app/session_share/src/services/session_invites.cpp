/*
 * Sends session codes to people as chat messages and finds such codes inside chat texts. A pass
 * over the participants marks each person it picks in inviting_ and starts a task that goes
 * through send to the message service. A send that succeeds is noted in sent_, which makes later
 * passes skip that person, while a failed one leaves no note and may be tried again. Both records
 * live in memory only, but the client id is computed from code and person alone, so it comes out
 * the same in every run.
 */
#include "session_share/src/services/session_invites.h"

#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_service.h"
#include "session_share/src/services/session/session_controller.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_zavevid.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <stdexcept>

namespace velto {

SessionInvites::SessionInvites(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

SessionInvites& SessionInvites::instance() {
    // Allocated once and not deleted, so it stays usable while other statics are torn down at
    // exit. The functions look up the account and the chat engine at each call, so a later sign-in
    // is seen.
    static SessionInvites* invites = new SessionInvites(Services{
        .account = [] { return VeltoAccount::instance().account(); },
        .messages = [] { return &VeltoChat::instance().messageService(); },
        .refreshChats = [] { return VeltoChat::instance().refresh(); },
        .isFriend = [](qint64 userId) { return VeltoZavevid::instance().isFriend(userId); },
    });
    return *invites;
}

QCoro::Task<> SessionInvites::send(qint64 userId, QString code, QString lead) {
    const std::optional<DeviceAccount> account = services_.account ? services_.account() : std::nullopt;
    MessageService* messages = services_.messages ? services_.messages() : nullptr;
    if (!account || account->deviceToken.isEmpty() || !messages) throw std::logic_error(notSignedIn.toStdString());
    // Sealed like any chat line: the code carries the session key, which the service must not read.
    TextSendOptions options;
    // The same code and person give the same id, which lets a repeated send count as the same
    // message.
    options.clientId = clientIdFor(code, userId);
    auto sending = messages->sendText(userId, lead + u'\n' + code, account->deviceToken, options);
    co_await sending;
    // Reached only when the await did not throw, so a failed send is not recorded as sent.
    noteSent(code, userId);
}

void SessionInvites::noteSent(const QString& code, qint64 userId) { sent_[code].insert(userId); }

bool SessionInvites::wasSent(const QString& code, qint64 userId) const {
    return sent_.value(code).contains(userId);
}

QString SessionInvites::clientIdFor(const QString& code, qint64 userId) {
    // The newline separates the code from the number before hashing. Of the 64 hex digits 40 are
    // kept, which makes an id of 42 characters with the "si" in front.
    const QByteArray digest = QCryptographicHash::hash((code + u'\n' + QString::number(userId)).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QStringLiteral("si") + QString::fromLatin1(digest.toHex().left(40));
}

std::optional<QString> SessionInvites::codeIn(const QString& text) {
    // Chat lines are read often: the pattern runs only on the few that hold the prefix.
    if (!text.contains(SessionPayload::prefix)) return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("mc1:[A-Za-z0-9_-]+=*"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The pattern only checks the shape, and decoding decides. If the first match does not decode
    // and the second does, the second is returned, spelled as it stands in the text.
    for (auto matches = pattern.globalMatch(text); matches.hasNext();) {
        const QString found = matches.next().captured();
        if (SessionPayload::tryDecode(found)) return found;
    }
    return std::nullopt;
}

QString SessionInvites::without(const QString& text, const QString& code) {
    const qsizetype at = text.indexOf(code);
    if (code.isEmpty() || at < 0) return text.trimmed();
    QString rest = text;
    rest.remove(at, code.size());
    return rest.trimmed();
}

void SessionInvites::refreshChats() {
    if (!services_.refreshChats) return;
    startTask(QStringLiteral("session invite refresh"), services_.refreshChats());
}

void SessionInvites::inviteJoiners(const SessionController& session) {
    if (!session.code()) return;
    const std::optional<DeviceAccount> account = services_.account ? services_.account() : std::nullopt;
    if (!account || account->deviceToken.isEmpty()) return;
    const QString code = session.code()->encode();
    for (const Participant& participant : session.participants()) {
        const qint64 userId = participant.userId;
        if (userId <= 0 || userId == account->userId || !participant.present) continue;
        // The id in a hello is whatever the guest claims: only a friend on the service gets the code.
        if (!services_.isFriend || !services_.isFriend(userId)) continue;
        // sent_ covers sends that are done and inviting_ those still running, so calling this
        // again on every change of participants starts no second send.
        if (wasSent(code, userId) || inviting_.contains(userId)) continue;
        // Marked before the task starts, because a call that arrives while the send is suspended
        // must already find the person here.
        inviting_.insert(userId);
        startOwnedTask(this, QStringLiteral("session invite"), [this, userId, code] { return invite(userId, code); });
    }
}

QCoro::Task<> SessionInvites::invite(qint64 userId, QString code) {
    // The failure comes back as a value instead of an exception, so the person is taken out of
    // inviting_ on both outcomes.
    auto sending = attempt([&] { return guarded(this, send(userId, code, joinAgainLead)); });
    const Attempt<> sent = co_await sending;
    inviting_.remove(userId);
    if (sent) {
        refreshChats();
    } else {
        debugLine(QStringLiteral("session code to ") + QString::number(userId) + QStringLiteral(": ") + errorText(sent.failure()));
    }
}

}  // namespace velto
