#pragma once
// The run of one session's links on this device: the hello and the welcome that open each link,
// admitting a guest to a seat, the seating changes that member, leave and rename frames bring,
// and every later frame handed to the part it belongs to. It is the room the parts share: who is
// seated and the way to reach them. The controller holds it and shows the phases it reports.
#include "session_share/src/models/participant.h"
#include "session_share/src/models/session_frame.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session/contact_exchange.h"
#include "session_share/src/services/session/seating.h"
#include "session_share/src/services/session/session_friendships.h"
#include "session_share/src/services/session/session_links.h"
#include "session_share/src/services/session/session_pokes.h"
#include "session_share/src/services/session/session_room.h"
#include "session_share/src/services/session/shared_contacts.h"
#include "session_share/src/services/session/story_game.h"
#include "session_share/src/services/transport/peer_link.h"
#include "session_share/src/services/transport/secure_peer_link.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

enum class SessionRole { hub, member };

enum class SessionPhase { idle, loadingContacts, waitingForPeer, connecting, exchanging, live, failed };

struct SessionAccountIds {
    qint64 userId = 0;
    qint64 accountDevice = 0;
};

// What the run asks of the session that holds it.
class SessionRunHost {
public:
    virtual SessionAccountIds accountIds() const = 0;
    virtual bool isClosed() const = 0;
    // The session's code, once it has one.
    virtual std::optional<SessionPayload> sessionCode() const = 0;
    // A phase with its detail line; a detail under the phase shown now; a detail that moves
    // the phase to live when a result exists.
    virtual void showRunPhase(SessionPhase phase, std::optional<QString> detail) = 0;
    virtual void showRunDetail(const QString& detail) = 0;
    virtual void showRunEvent(const QString& detail) = 0;
    virtual void fail(const QString& text) = 0;
    // The sentence an error is shown with.
    virtual QString describe(std::exception_ptr error) const = 0;
    virtual void notice(const QString& text) = 0;
    virtual void redrawRun() = 0;

protected:
    ~SessionRunHost() = default;
};

class SessionRun : public SessionRoom {
public:
    static inline const QString tokenMismatch = QStringLiteral("token mismatch");
    static inline const QString sessionFull = QStringLiteral("this session is full");
    static inline const QString alreadyPresent = QStringLiteral("this phone is already in the session");

    struct Setup {
        QString name;      // the member's session name
        QString deviceId;  // this install's device id
    };
    // The parts the frames are handed to; they are made with this run as their room.
    struct Parts {
        ContactExchange& contacts;
        SharedContacts& shared;
        SessionFriendships& friendships;
        SessionPokes& pokes;
        StoryGame& story;
    };

    // `host` outlives this.
    SessionRun(QObject* owner, SessionLinks& links, SessionRunHost& host, Setup setup);
    void attach(Parts parts) { parts_.emplace(parts); }

    // Hosting takes the host's seat; a guest learns its seat from the welcome.
    void begin(SessionRole role);
    void reset();
    void setShareNames(bool share) { shareNames_ = share; }
    void setRemember(bool remember) { remember_ = remember; }
    bool sharesNames() const { return shareNames_; }

    std::optional<SessionRole> role() const { return role_; }
    bool isEnded() const { return ended_; }
    const QString& endText() const { return endText_; }

    // Runs a link a guest opened, as the LAN server or the relay hands it over.
    void acceptGuest(std::unique_ptr<PeerLink> raw);
    QCoro::Task<> runMemberLink(std::unique_ptr<PeerLink> raw, SessionPayload code);
    // The pinger heard nothing from the seat for too long.
    void wentQuiet(const QString& seat);

    bool isHub() const override { return role_ == SessionRole::hub; }
    bool isClosed() const override { return host_.isClosed(); }
    const QString& ownSeatId() const override { return ownSeat_; }
    Seating& seats() override { return seating_; }
    const Seating& seats() const override { return seating_; }
    void tell(const QString& seat, const SessionFrame& frame) override { links_.tell(seat, frame); }
    void broadcast(const SessionFrame& frame, const QString& except) override { links_.broadcast(frame, except); }
    void redraw() override { host_.redrawRun(); }
    void showDetail(const QString& detail) override { host_.showRunDetail(detail); }
    std::optional<QString> nameForDigest(const QString& digest) const override {
        return parts_->contacts.nameForDigest(digest);
    }

private:
    QCoro::Task<> runHubLink(std::unique_ptr<PeerLink> raw);
    // Seats a guest whose hello the session takes, or refuses it with a bye; `seat` is set once
    // the guest has one.
    void admit(const SessionFrame::Hello& hello, const std::shared_ptr<SecurePeerLink>& link, QString& seat);
    // Every frame after the welcome or the hello; the host also passes frames between guests.
    void handleFromPeer(const SessionFrame& incoming, bool atHub, const QString& sender);
    void take(const SessionFrame& frame, bool atHub, const QString& sender);
    [[noreturn]] void handleBye(const QString& reason, bool atHub);
    void handleMember(MemberInfo entry);
    void handleLeave(const QString& seat);
    void handleRename(const SessionFrame::Rename& frame, bool atHub, const QString& sender);
    void endHubRun(const QString& seat, const std::shared_ptr<SecurePeerLink>& link, std::exception_ptr error);
    void endMemberRun(std::exception_ptr error);
    QList<MemberInfo> welcomeMembers(const QString& except) const;
    MemberInfo ownEntry() const;
    void dropSilentParticipant(const QString& seat);
    void hostWentQuiet();

    QObject* owner_;
    SessionLinks& links_;
    SessionRunHost& host_;
    Setup setup_;
    std::optional<Parts> parts_;
    Seating seating_;
    bool shareNames_ = false;
    bool remember_ = false;
    std::optional<SessionRole> role_;
    QString ownSeat_ = Seating::hubSeat;
    bool ended_ = false;
    QString endText_;
};

}  // namespace velto
