#pragma once
// One session on this device, as its host (hub) or as a guest (member): the code, the links to
// the other devices, the people and their seats, and the progress the screens show. Every
// change the screens draw says changed(); one-line events go out on noticed(). One controller
// serves one session and is then disposed of.
//
// Everything it reads comes in at construction, so several controllers live side by side in
// one process. The controller hosts and joins and shows the phase; it holds the session's parts,
// each with its own state: the links, the run of each link with the seats, the contact exchange,
// the contacts shared one by one, the pokes, the story game and the friendships.
#include "device/src/contact_entry.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "device/src/vcard_contacts_repository.h"
#include "session_share/src/models/chat_message.h"
#include "session_share/src/models/match_result.h"
#include "session_share/src/models/participant.h"
#include "session_share/src/models/session_frame.h"
#include "session_share/src/models/session_friend_request.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/models/story.h"
#include "session_share/src/services/connect_history.h"
#include "session_share/src/services/session/contact_exchange.h"
#include "session_share/src/services/session/dialer.h"
#include "session_share/src/services/session/relay_hosting.h"
#include "session_share/src/services/session/relay_joiner.h"
#include "session_share/src/services/session/seating.h"
#include "session_share/src/services/session/session_friendships.h"
#include "session_share/src/services/session/session_links.h"
#include "session_share/src/services/session/session_pokes.h"
#include "session_share/src/services/session/session_run.h"
#include "session_share/src/services/session/shared_contacts.h"
#include "session_share/src/services/session/story_game.h"
#include "session_share/src/services/session/zavevidhips.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/peer_link.h"
#include "toolkit_core/src/listenable.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct SessionControllerSetup {
    QString name;      // the member's session name
    QString deviceId;  // this install's device id
    // The signed-in account's ids, or zeros.
    std::function<SessionAccountIds()> accountIds = [] { return SessionAccountIds{}; };
    // The app's one contact list, when the contacts add-on made one.
    QPointer<ContactsCache> contactsCache;
    // The contacts of the newest cloud backup of the member's account; empty: none.
    std::function<QCoro::Task<QList<ContactEntry>>()> accountContacts;
    // Without a contact list: fills a session's own source (the newest backup, else a picked
    // file) and answers whether it has one. Empty: the member picks a file.
    std::function<QCoro::Task<bool>(VCardContactsRepository&)> contactsFile;
    Dialer::LanAddress lanAddress;
    Dialer::LanConnect lanConnect;  // defaults to GuestSession::connect
    QHostAddress bindAddress = HostSession::bindAddress;
    std::shared_ptr<RelayJoiner> relay = std::make_shared<ServiceRelayJoiner>();
    // Registers a hosted session on the service's relay; RelayHostSession::start unless set.
    RelayHosting::Register relayHost;
    // The app's error-to-sentence function, for errors that carry no sentence of their own.
    std::function<QString(std::exception_ptr)> sentenceFor;
    // The people met in sessions, when the contacts add-on made the shared list.
    QPointer<TrustedContacts> trusted;
    // Confirms and ends friendships on the service; the app's friends list unless set.
    std::shared_ptr<Zavevidhips> friendships;
};

class SessionController : public Listenable {
    Q_OBJECT
public:
    static inline const QString timeoutSentence =
        QStringLiteral("The other device stopped responding. Try pairing again.");
    static inline const QString olderCodeSentence = QStringLiteral(
        "This code is from an older Velto app. Ask whoever shared it to update Velto and share a new code: sessions "
        "are encrypted now.");
    static inline const QString noNetworkSentence = QStringLiteral(
        "This device is not on a network. Join a Wi-Fi network, or get online so the session can go through the "
        "service.");
    static inline const QString closedSentence = QStringLiteral("The session was closed.");

    explicit SessionController(SessionControllerSetup setup, QObject* parent = nullptr);
    ~SessionController() override;

    static int seatFor(const QString& id) { return Seating::seatFor(id); }

    // Never throw: failures end in the failed phase.
    QCoro::Task<> startHosting();
    QCoro::Task<> joinSession(SessionPayload code);
    // Runs a link a guest opened, as the LAN server or the relay hands it over.
    void acceptGuest(std::unique_ptr<PeerLink> raw) { run_->acceptGuest(std::move(raw)); }
    // Says bye on every link, closes them and the server; may be called again.
    QCoro::Task<> leave();
    // Ends the controller for good: nothing it shows changes after this.
    void dispose();

    // Set by the holder before the session starts.
    void setHostPin(const QString& pin) { hostPin_ = pin; }
    void setShareNames(bool share) { run_->setShareNames(share); }
    void setRemember(bool remember) { run_->setRemember(remember); }
    void setOwnRelayToken(const QString& token) { links_->setOwnRelayToken(token); }
    void setHistory(ConnectHistory* history) { contacts_->setHistory(history); }
    // A code replaced while links to it may still be in progress.
    void retireToken(const QString& token) { links_->retireToken(token); }

    std::optional<SessionRole> role() const { return run_->role(); }
    SessionPhase phase() const { return phase_; }
    const QString& errorText() const { return errorText_; }
    const std::optional<QString>& detailText() const { return detail_; }
    bool isEnded() const { return run_->isEnded(); }
    const QString& endText() const { return run_->endText(); }
    const std::optional<SessionPayload>& code() const { return code_; }
    bool hasLanHost() const { return links_->hasLanHost(); }
    bool hasRelayHost() const { return links_->hasRelayHost(); }
    // The relay registration's token and key while it is alive.
    std::optional<RelayHostingIds> relayHosting() const { return links_->relayHosting(); }
    // The app came back to the front: a host makes sure it is still reachable through the relay.
    void reconnectRelay();
    bool isClosed() const { return closed_; }
    bool isReconnecting() const { return links_->isReconnecting(); }
    QList<Participant> participants() const { return run_->seats().all(); }
    bool isFull() const { return run_->seats().isFull(); }
    const QString& ownSeatId() const { return run_->ownSeatId(); }
    // The member's session name, as the others see it.
    const QString& ownName() const { return setup_.name; }
    int mySeat() const { return seatFor(run_->ownSeatId()); }
    // This member's account user id while signed in, else 0.
    qint64 ownUserId() const { return setup_.accountIds ? setup_.accountIds().userId : 0; }
    SessionPokes& pokes() { return *pokes_; }
    const SessionPokes& pokes() const { return *pokes_; }
    StoryGame& story() { return *story_; }
    const StoryGame& story() const { return *story_; }

    ContactExchange& contacts() { return *contacts_; }
    const ContactExchange& contacts() const { return *contacts_; }
    SharedContacts& sharedContacts() { return *shared_; }
    const SharedContacts& sharedContacts() const { return *shared_; }
    SessionFriendships& friendships() { return *friendships_; }
    const SessionFriendships& friendships() const { return *friendships_; }

signals:
    void noticed(const QString& text);

private:
    // What the session's parts ask of it and tell it, answered by one object of its own.
    class Hosts;

    // The parts the run hands frames to, each with the run as its room.
    void makeParts();
    void set(SessionPhase phase, std::optional<QString> detail = std::nullopt);
    void fail(const QString& text);
    void resetForNewSession();

    QCoro::Task<> host();

    SessionControllerSetup setup_;
    QString hostPin_;
    std::optional<SessionPayload> code_;

    SessionPhase phase_ = SessionPhase::idle;
    QString errorText_;
    std::optional<QString> detail_;
    bool closed_ = false;

    // Before the parts, so it goes after them: they reach it until they are gone.
    std::unique_ptr<Hosts> hosts_;
    std::unique_ptr<SessionRun> run_;
    std::unique_ptr<ContactExchange> contacts_;
    std::unique_ptr<SharedContacts> shared_;
    std::unique_ptr<SessionPokes> pokes_;
    std::unique_ptr<StoryGame> story_;
    std::unique_ptr<SessionFriendships> friendships_;

    // Last, so it goes first: a link closing as the controller goes still finds the rest.
    std::unique_ptr<SessionLinks> links_;
};

}  // namespace velto
