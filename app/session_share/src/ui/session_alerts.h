#pragma once
// The one watcher of the current session: it turns what the session holds for the member into
// banners and dialogs over the root navigator wherever the member is in the app. Talk dialogs
// (a poke, then a friend request, then a queued-poke notice) open one at a time; a game dialog
// opens apart from them; answers to the member's own friend requests come as banners. It also holds the person actions that several session screens share.
#include "session_share/src/models/chat_message.h"
#include "session_share/src/models/participant.h"
#include "session_share/src/models/session_friend_request.h"
#include "session_share/src/models/story.h"
#include "toolkit_core/src/hooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class SessionController;

class SessionAlerts : public QObject {
    Q_OBJECT
public:
    // The contacts add-on's way out of a session to the thread to the member's own other devices
    // on the Yourself page. (A friend's conversation page opens through the route registry.)
    struct Hooks {
        std::function<void(QWidget* context)> openOwnDevices;
        VELTO_HOOK_FIELDS(openOwnDevices)
    };
    static inline Hooks hooks;

    static SessionAlerts& instance();

    // Starts watching the controller (a fallback context is remembered first, when given); a
    // controller already watched changes nothing more.
    void watch(SessionController* controller, QWidget* fallback = nullptr);
    void forget(SessionController* controller);
    void dropFallback(QWidget* context);
    SessionController* watched() const;

    // The root navigator when there is one, else the fallback; none without either.
    QWidget* dialogsContext() const;
    QWidget* bannerContext() const;

    // Pokes one person, or everyone without one; a person who left is told about instead.
    static QCoro::Task<> pingParticipant(QWidget* context, SessionController& controller,
                                         std::optional<Participant> participant);
    // The person's chat, the member's own devices' thread, or else a poke.
    static QCoro::Task<> chatWithParticipant(QWidget* context, SessionController& controller, Participant participant);

private:
    SessionAlerts() = default;
    void check();
    void banner(const QString& text);
    QCoro::Task<> readPoke(QPointer<SessionController> controller, ChatMessage poke);
    QCoro::Task<> answerRequest(QPointer<SessionController> controller, SessionFriendRequest request);
    QCoro::Task<> answerQueued(QPointer<SessionController> controller, QueuedNotice notice);
    // The answer to this member's own friend request.
    void replied(const SessionController& controller, const SessionFriendReply& reply);
    // The banner of a new friend, with "Chat" when their chat can open; `why` tells why the
    // friendship stays on this device.
    void nowFriends(const SessionController& controller, const QString& name, qint64 userId,
                    const std::optional<QString>& why = std::nullopt);
    QCoro::Task<> askStory(QPointer<SessionController> controller, StoryRequest request);
    QCoro::Task<> announce(QPointer<SessionController> controller, StoryAnnouncement announcement);

    QPointer<SessionController> watched_;
    QPointer<QWidget> fallback_;
    QMetaObject::Connection listening_;
    bool talkOpen_ = false;
    bool gameOpen_ = false;
    std::optional<QString> lastDetail_;
};

}  // namespace velto
