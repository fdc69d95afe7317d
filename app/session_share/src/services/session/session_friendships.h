#pragma once
// The friendships a session makes. Two signed-in members who meet offer and accept on their
// own; a member may also ask one person with a few words and a picture. Friends are kept among
// the people met in sessions and confirmed on the service.
#include "device/src/trusted_contacts.h"
#include "session_share/src/models/session_friend_request.h"
#include "session_share/src/services/session/session_room.h"
#include "session_share/src/services/session/zavevidhips.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SessionFriendships {
public:
    // Longest friend request text kept from a peer, and the largest picture that goes with one.
    static constexpr qsizetype friendTextLimit = 500;
    static constexpr qsizetype friendPhotoLimit = 614400;
    static inline const QString noFriendRequestsSentence = QStringLiteral(
        "Log in to ask for Velto One friends. A friendship is kept on the server, so it needs your account.");

    struct Setup {
        QString name;      // the member's session name
        QString deviceId;  // this install's device id
        std::function<qint64()> ownUserId;  // the signed-in account's user id, or 0
        QPointer<TrustedContacts> trusted;
        std::shared_ptr<Zavevidhips> friendships;
    };

    // Work that outlives a call ends quietly when `owner` is gone.
    SessionFriendships(SessionRoom& room, const QObject* owner, Setup setup);

    bool canAskZavevid() const { return ownUserId() > 0; }
    std::optional<QString> whyNoFriendRequests() const;
    // False when nothing was sent.
    bool sendFriendRequest(const QString& text, const std::optional<QByteArray>& photo, const Participant& participant);
    void answerFriendRequest(bool accepted);
    void clearFriendReply();
    // Why a friendship made from this request stays on this device, or none.
    std::optional<QString> whyNotOnServer(const SessionFriendRequest& request) const;
    // The user id a participant goes by: the one learned in a friend exchange, else the one it
    // announced.
    qint64 userIdOf(const Participant& participant) const;
    bool isFriend(const Participant& participant) const;
    // Ends the friendship here and, when signed in, on the service; a service failure is thrown.
    QCoro::Task<> unfriend(Participant participant);
    const std::optional<SessionFriendRequest>& friendRequest() const { return friendRequest_; }
    const std::optional<SessionFriendReply>& friendReply() const { return friendReply_; }
    // Service confirmations still running.
    int pendingConfirmations() const { return *pendingConfirmations_; }
    // The friendOffer (or friendAccept) frame this device sends to a seat.
    WireMessage friendWire(const QString& to, bool accept) const { return SessionFrame(offerTo(to, accept)).wire(); }

    // Once per seat and session, while signed in.
    void offerFriendship(const QString& seat);
    // A request frame as the host passes it on: the text cut, an oversized picture left out.
    static SessionFrame::FriendRequest bounded(SessionFrame::FriendRequest frame);
    void take(const SessionFrame::FriendOffer& frame, const QString& sender);
    void take(const SessionFrame::FriendRequest& frame, const QString& sender);
    void take(const SessionFrame::FriendReply& frame, const QString& sender);
    void reset();

private:
    SessionFrame::FriendOffer offerTo(const QString& to, bool accept) const;
    qint64 ownUserId() const { return setup_.ownUserId ? setup_.ownUserId() : 0; }
    // A friend frame's sender name: its own, else the participant's, else the fallback.
    QString friendName(const QString& name, const QString& sender, const QString& unknown) const;
    void befriend(const QString& key, const QString& name, qint64 userId);

    struct LearnedKey {
        QString key;
        qint64 userId = 0;
    };

    SessionRoom& room_;
    const QObject* owner_;
    Setup setup_;
    QMap<QString, LearnedKey> learnedKeys_;  // seat id to what its last offer or acceptance told
    QSet<QString> offered_;                  // seats offered friendship in this session
    QSet<QString> requested_;                // seats asked by a request whose answer is still due
    std::shared_ptr<int> pendingConfirmations_ = std::make_shared<int>(0);
    std::optional<SessionFriendRequest> friendRequest_;
    std::optional<SessionFriendReply> friendReply_;
};

}  // namespace velto
