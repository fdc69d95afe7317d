// Driver commands of sessions: hand a vCard file to the driver's contact list, host or join one
// session, read its state, leave it. Every change of the session prints one "session" event
// with the role, phase, detail, code, participants, the mutual contacts with their holders, and
// the shown poke, the queued-poke notice, the story items, the contacts received, and the friend
// items (the shown request and reply, who is a friend, the people met in sessions); also the
// routes a guest's dial tried and the one its link came by, and whether a host is on the relay,
// and the banners the session holder showed. Sessions go through the holder, as in the app.
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "device/src/vcard_contacts_repository.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "platform/src/preferences.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/session_befriend.h"
#include "session_share/src/services/transport/guest_session.h"
#include "session_share/src/services/velto_sessions.h"

#include "toolkit_core/src/debug_line.h"

#include <QUuid>
#include <memory>

namespace velto {

namespace {

// The routes a guest's dial tried, in order ("lan", "relay"), and the one its link came by.
struct DialRoutes {
    // A route is added before its dial is awaited, so one that failed still shows here: a direct
    // dial that fell back reads ["lan", "relay"].
    QStringList tried;
    // Stays empty until a dial has given its link; a dial that throws leaves it as it was.
    QString route;
};

// Everything that has to outlast a single session. Each new controller gets pointers to the
// contacts and trusted people, so one session's friends are known to the next; only the routes
// start afresh each time.
struct DriverSession {
    ContactsCache contacts;
    // The people met in sessions, kept in the driver's own preferences as the app keeps them.
    TrustedContacts trusted{Preferences::instance()};
    // Grows for as long as the driver runs, and every event of a session repeats the whole list,
    // so a reader should look for new entries at the end.
    QStringList banners;
    // The driver whose sessions these are, once one started: a banner prints a session event.
    QPointer<ClientDriver> driver;
    // Made once per process, so all sessions of one driver come from the same device, while two
    // drivers differ.
    QString device = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Set from the start, because stateOf dereferences it without a check.
    std::shared_ptr<DialRoutes> routes = std::make_shared<DialRoutes>();
};

// The service's relay, noting in the routes when the dial tries it and when it gives the link.
class NotedRelay : public RelayJoiner {
public:
    explicit NotedRelay(std::shared_ptr<DialRoutes> routes) : routes_(std::move(routes)) {}

    // Only notes the attempt around the real join: the link passes through unchanged, and an
    // exception skips the line that sets the route and goes on to the caller.
    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload code, std::function<void(QString)> notice,
                                                QString ownRelayToken) override {
        // A local copy lives in the coroutine's own frame, so the write after the await does not
        // depend on this object's field.
        auto routes = routes_;
        routes->tried.append(QStringLiteral("relay"));
        auto joining = relay_.join(std::move(code), std::move(notice), std::move(ownRelayToken));
        std::unique_ptr<PeerLink> link = co_await joining;
        routes->route = QStringLiteral("relay");
        co_return link;
    }

private:
    std::shared_ptr<DialRoutes> routes_;
    ServiceRelayJoiner relay_;
};

// The direct counterpart of NotedRelay::join, writing to the same routes. The pointer is taken by
// value so that the coroutine keeps the routes alive while it waits, even once a newer session has
// replaced them in the driver's state.
QCoro::Task<std::unique_ptr<PeerLink>> notedLan(std::shared_ptr<DialRoutes> routes, SessionPayload code,
                                                std::chrono::milliseconds timeout) {
    routes->tried.append(QStringLiteral("lan"));
    auto connecting = GuestSession::connect(std::move(code), timeout);
    std::unique_ptr<PeerLink> link = co_await connecting;
    routes->route = QStringLiteral("lan");
    co_return link;
}

DriverSession& driverSession() {
    // Never deleted, on purpose of use: the hooks and the controllers hold plain pointers into it,
    // and no destructor runs at exit while they may still be used.
    static DriverSession* session = new DriverSession;
    return *session;
}

// Declared ahead because of a circle: the banner hook in holder() needs both of these, and
// currentSession() itself calls holder().
Json stateOf(const SessionController* session);
SessionController* currentSession();

// The holder, installed on first use with its banners kept for the session events.
VeltoSessions& holder() {
    static bool installed = false;
    if (!installed) {
        // Set before the work below. Should a banner show during install(), the hook calls
        // currentSession() and so comes back into holder(), which must then find nothing left to
        // do.
        installed = true;
        // Both hooks are in place before install(), so that whatever it starts already meets the
        // driver's trusted people and banner list.
        TrustedContacts::hooks.shared = &driverSession().trusted;
        VeltoSessions::hooks.showBanner = [](const QString& text, std::optional<VeltoSessions::BannerAction>) {
            DriverSession& state = driverSession();
            // Added before the event is printed, so the event a banner causes already contains it.
            state.banners.append(text);
            // A banner of the holder's own (a friend made by code) comes without a session change.
            if (state.driver) state.driver->emitEvent("session", stateOf(currentSession()));
            return true;
        };
        VeltoSessions::instance().install();
    }
    return VeltoSessions::instance();
}

// Goes through holder(), so even a plain state query installs the hooks first. Gives null when no
// session is held, which callers have to check.
SessionController* currentSession() { return holder().current(); }

// No role yet gives an empty word, the same as stateOf prints when there is no session at all.
const char* roleName(const std::optional<SessionRole>& role) {
    if (!role) return "";
    return *role == SessionRole::hub ? "hub" : "member";
}

const char* phaseName(SessionPhase phase) {
    // There is no default case, so that a compiler with switch warnings points here when a phase
    // is added; the return below only serves a value outside the enum.
    switch (phase) {
    case SessionPhase::idle: return "idle";
    case SessionPhase::loadingContacts: return "loadingContacts";
    case SessionPhase::waitingForPeer: return "waitingForPeer";
    case SessionPhase::connecting: return "connecting";
    case SessionPhase::exchanging: return "exchanging";
    case SessionPhase::live: return "live";
    case SessionPhase::failed: return "failed";
    }
    return "idle";
}

// Seat numbers as participant ids: 0 becomes "hub", 2 becomes "p2".
QString seatId(int seat) { return seat == 0 ? QStringLiteral("hub") : QStringLiteral("p") + QString::number(seat); }

Json pokeOf(const std::optional<ChatMessage>& message) {
    // With nothing shown the key stays in the event as JSON null, so a test can tell "no poke"
    // from a poke with empty text. The notice, story and friend items below do the same.
    if (!message) return nullptr;
    return Json{{"from", message->from.toStdString()},
                {"heading", message->heading().toStdString()},
                {"text", message->text.toStdString()}};
}

Json noticeOf(const std::optional<QueuedNotice>& notice) {
    if (!notice) return nullptr;
    return Json{{"from", notice->from.toStdString()},
                {"waiting", notice->waiting},
                {"sentence", notice->sentence().toStdString()}};
}

Json requestOf(const std::optional<StoryRequest>& request) {
    if (!request) return nullptr;
    return Json{{"asker", request->asker.toStdString()},
                {"subject", request->subject.toStdString()},
                {"prompt", storyPrompt::name(request->prompt).toStdString()}};
}

Json announcementOf(const std::optional<StoryAnnouncement>& announcement) {
    if (!announcement) return nullptr;
    return Json{{"mine", announcement->mine}, {"sentence", announcement->sentence().toStdString()}};
}

Json receivedOf(const QList<SharedContact>& contacts) {
    // Unlike the single items, a list without entries is an empty array and not null.
    Json list = Json::array();
    for (const SharedContact& contact : contacts)
        list.push_back(Json{{"sender", contact.senderName.toStdString()},
                            {"seat", contact.senderSeat},
                            {"name", contact.name.toStdString()},
                            {"number", contact.number.toStdString()}});
    return list;
}

Json friendRequestOf(const SessionController& session) {
    const auto& request = session.friendships().friendRequest();
    if (!request) return nullptr;
    // Asked anew for each event. No reason gives null, while any reason is passed on as its text.
    // The photo goes out as its size in bytes, with 0 for none, which keeps the picture itself out
    // of the event.
    const std::optional<QString> why = session.friendships().whyNotOnServer(*request);
    return Json{{"from", request->from.toStdString()},
                {"name", request->name.toStdString()},
                {"text", request->text.toStdString()},
                {"photo", request->photo ? request->photo->size() : 0},
                {"userId", request->userId},
                {"whyNotOnServer", why ? Json(why->toStdString()) : Json()}};
}

Json friendReplyOf(const std::optional<SessionFriendReply>& reply) {
    if (!reply) return nullptr;
    return Json{{"name", reply->name.toStdString()}, {"accepted", reply->accepted}, {"userId", reply->userId}};
}

// Covers just the people in this session, by seat id; trustedOf lists the stored records, whether
// or not those people are here.
Json friendsOf(const SessionController& session) {
    Json seats = Json::array();
    for (const Participant& one : session.participants())
        if (session.friendships().isFriend(one)) seats.push_back(one.id.toStdString());
    return seats;
}

Json trustedOf(const TrustedContacts& trusted) {
    // The record's number serves as "key". Records are listed whatever their flags say, so an
    // unfriended person can be seen as such.
    Json records = Json::array();
    for (const TrustedContact& record : trusted.records())
        records.push_back(Json{{"key", record.number.toStdString()},
                               {"name", record.name.toStdString()},
                               {"userId", record.userId},
                               {"friend", record.isFriend},
                               {"onServer", record.onServer},
                               {"unfriended", record.unfriended}});
    return records;
}

// The participants whose seat ids are listed under `key`.
QList<Participant> participantsAt(const SessionController& session, const Json& args, const char* key) {
    // The result follows the session's order, not that of the arguments. Repeats count once and
    // unknown seats drop out without an error: ["p2", "p9", "p2"] gives just p2 when there is no
    // p9.
    const QStringList seats = json::texts(args, key);
    QList<Participant> chosen;
    for (const Participant& one : session.participants())
        if (seats.contains(one.id)) chosen.append(one);
    return chosen;
}

Json stateOf(const SessionController* session) {
    // Without a session the event has these four keys only, so a reader must not count on
    // "banners", "trusted" or "error" being there.
    if (!session) return Json{{"role", ""}, {"phase", "idle"}, {"participants", Json::array()}, {"mutual", Json::array()}};
    Json participants = Json::array();
    for (const Participant& one : session->participants())
        participants.push_back(Json{{"id", one.id.toStdString()}, {"name", one.name.toStdString()}, {"present", one.present}});
    Json mutual = Json::array();
    // Until the comparison has a result, "mutual" is an empty array, the same as when nobody is
    // shared; the phase helps to tell the two apart.
    if (const auto& result = session->contacts().result()) {
        for (const MutualContact& contact : result->mutual) {
            Json numbers = Json::array();
            for (const QString& number : contact.numbers) numbers.push_back(number.toStdString());
            Json holders = Json::array();
            // contact.peers holds positions in result->peers, not seats. With peers in seats 0 and
            // 2, position 1 means seat 2 and prints "p2".
            for (int position : contact.peers) holders.push_back(seatId(result->peers[position].seat).toStdString());
            mutual.push_back(Json{{"name", contact.entry.name.toStdString()}, {"numbers", numbers}, {"holders", holders}});
        }
    }
    // Routes, banners and trusted people come from the driver's state and not from the session
    // passed in, so the routes are those of the session started last.
    const DialRoutes& routes = *driverSession().routes;
    Json banners = Json::array();
    for (const QString& banner : driverSession().banners) banners.push_back(banner.toStdString());
    Json tried = Json::array();
    for (const QString& route : routes.tried) tried.push_back(route.toStdString());
    return Json{{"role", roleName(session->role())},
                {"route", routes.route.toStdString()},
                {"tried", tried},
                {"relayHosting", session->relayHosting().has_value()},
                {"phase", phaseName(session->phase())},
                {"detail", session->detailText().value_or(QString()).toStdString()},
                {"error", session->errorText().toStdString()},
                {"ended", session->isEnded()},
                {"seat", session->ownSeatId().toStdString()},
                {"code", session->code() ? session->code()->encode().toStdString() : std::string()},
                {"participants", participants},
                {"mutual", mutual},
                {"message", pokeOf(session->pokes().message())},
                {"messagesQueued", int(session->pokes().messageQueue().size())},
                {"queuedNotice", noticeOf(session->pokes().queuedNotice())},
                {"storyRequest", requestOf(session->story().storyRequest())},
                {"announcement", announcementOf(session->story().announcement())},
                {"receivedContacts", receivedOf(session->sharedContacts().receivedContacts())},
                {"friendRequest", friendRequestOf(*session)},
                {"friendReply", friendReplyOf(session->friendships().friendReply())},
                {"friends", friendsOf(*session)},
                {"pendingConfirmations", session->friendships().pendingConfirmations()},
                {"trusted", trustedOf(driverSession().trusted)},
                {"banners", banners}};
}

QCoro::Task<std::optional<QString>> answerAddress(QString address) {
    // An empty address answers "no LAN address", which lets a test play a device without one.
    if (address.isEmpty()) co_return std::nullopt;
    co_return address;
}

// A new session of the driver, in place of one it may still have.
SessionController& newSession(ClientDriver& driver, const Json& args, const QString& code = {}) {
    DriverSession& state = driverSession();
    // Set before the holder takes the session, so that a banner shown from then on can print its
    // event.
    state.driver = &driver;
    SessionControllerSetup setup;
    setup.name = json::text(args, "name", QStringLiteral("Member"));
    setup.deviceId = state.device;
    // Read whenever the session asks, not fixed here, so signing in later still counts; signed
    // out, it gives default ids.
    setup.accountIds = [] {
        const auto& account = VeltoAccount::instance().account();
        return account ? SessionAccountIds{account->userId, account->deviceId} : SessionAccountIds{};
    };
    setup.contactsCache = &state.contacts;
    setup.trusted = &state.trusted;
    // The presence of the key decides, not its text: left out, the setup keeps its own way of
    // finding the address; present but empty, the session is told there is none.
    if (json::member(args, "lanAddress")) {
        const QString address = json::text(args, "lanAddress");
        setup.lanAddress = [address] { return answerAddress(address); };
    }
    if (json::member(args, "bind")) setup.bindAddress = QHostAddress(json::text(args, "bind"));
    // A fresh object instead of a cleared one: a dial of the previous session that is still under
    // way keeps writing to its own routes. This has to come before the relay and the LAN dial
    // below, which both copy the pointer.
    state.routes = std::make_shared<DialRoutes>();
    setup.relay = std::make_shared<NotedRelay>(state.routes);
    setup.lanConnect = [routes = state.routes](SessionPayload code, std::chrono::milliseconds timeout) {
        return notedLan(routes, std::move(code), timeout);
    };
    auto* session = new SessionController(std::move(setup));
    // Listening before the holder does, the events show what the session alerts then take away
    // (a friend's reply becomes their banner).
    QObject::connect(session, &SessionController::changed, &driver,
                     [&driver, session] { driver.emitEvent("session", stateOf(session)); });
    // From here the holder keeps the session. The code is the text a guest joined with, and empty
    // for a host.
    holder().take(session, code);
    // Both choices are set before the caller starts hosting or joining.
    session->setShareNames(json::flag(args, "shareNames"));
    session->setRemember(json::flag(args, "remember"));
    return *session;
}

// {"vcf": path}: the file's cards become the driver's contacts.
QCoro::Task<Json> useVcf(Json args) {
    const QList<RawContact> cards = VCardContactsRepository::rawFromVcf(VCardContactsRepository::readVcfFile(json::text(args, "vcf")));
    // The cache belongs to the driver, so one call serves all later sessions. The count is that of
    // the cards read from the file.
    driverSession().contacts.useContacts(cards);
    co_return Json{{"count", cards.size()}};
}

QCoro::Task<Json> leaveSession() {
    // Watched by a QPointer because the session may be destroyed while leaving is awaited; stateOf
    // then gets null and answers idle.
    QPointer<SessionController> session = currentSession();
    if (session) {
        auto leaving = session->leave();
        co_await leaving;
    }
    // Read before end(), after which the session can no longer be relied on for its last state.
    Json last = stateOf(session.data());
    holder().end();
    co_return last;
}

// A host's code names the member's first public PIN, when signed in.
QCoro::Task<> hostSession(ClientDriver& driver, Json args) {
    // The session is made before the PINs are refreshed, so it is already the current one during
    // that wait, and another command may replace it.
    QPointer<SessionController> session = &newSession(driver, args);
    if (VeltoAccount::instance().signedIn()) {
        // A failed refresh is only logged: hosting goes on with the PIN already known, or with an
        // empty one.
        try {
            auto refreshing = VeltoPins::instance().refresh();
            co_await refreshing;
        } catch (...) {
            debugLine(QStringLiteral("driver session pins: ") + errorText(std::current_exception()));
        }
    }
    // Gone during the refresh, so there is nothing to host.
    if (!session) co_return;
    // Has to come before startHosting(), so that the code can name the PIN.
    session->setHostPin(VeltoPins::instance().first().value_or(QString()));
    auto hosting = session->startHosting();
    co_await hosting;
}

QCoro::Task<Json> unfriendIn(QPointer<SessionController> session, Participant who) {
    if (session) {
        auto ending = session->friendships().unfriend(std::move(who));
        co_await ending;
    }
    // Taken from the driver's state, so the answer works even when the session is gone by now.
    co_return Json{{"trusted", trustedOf(driverSession().trusted)}};
}

// {"code"}: the outcome of befriending the code's host.
QCoro::Task<Json> befriendHost(Json args) {
    // Called for its effect alone: befriending needs the trusted list and the banner hook, even if
    // no session was ever started.
    holder();
    const std::optional<SessionPayload> code = SessionPayload::tryDecode(json::text(args, "code"));
    // An unreadable code is an ordinary answer with an "error" key, which the normal answer below
    // lacks.
    if (!code) co_return Json{{"own", false}, {"said", ""}, {"error", "not a session code"}};
    auto asking = SessionZaveviDcan::instance().befriendHost(*code);
    const BefriendOutcome outcome = co_await asking;
    co_return Json{{"own", outcome.own}, {"said", outcome.said.toStdString()}};
}

}  // namespace

// The commands that act on a running session do nothing when there is none; leaving still answers,
// with the idle state.
void addSessionCommands(ClientDriver& driver) {
    driver.addCommand("session_contacts", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("session_contacts", useVcf(*args));
    });
    driver.addCommand("session_host", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) startTask(QStringLiteral("driver"), hostSession(self, *args));
    });
    driver.addCommand("session_join", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        if (!args) return;
        // Decoded before newSession, so a bad code leaves the present session as it is.
        const std::optional<SessionPayload> code = SessionPayload::tryDecode(json::text(*args, "code"));
        if (!code) {
            self.emitError(QStringLiteral("session_join: not a session code"));
            return;
        }
        startTask(QStringLiteral("driver"), newSession(self, *args, json::text(*args, "code")).joinSession(*code));
    });
    driver.addCommand("session_state", [](ClientDriver& self, const QString&) {
        self.emitEvent("session_state", stateOf(currentSession()));
    });
    // {"text", "to": a seat id, or none for everyone}
    driver.addCommand("session_poke", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        SessionController* session = currentSession();
        if (!args || !session) return;
        std::optional<Participant> to;
        const QString seat = json::text(*args, "to");
        for (const Participant& one : session->participants())
            if (one.id == seat) to = one;
        // Without this check an unknown seat would leave `to` empty and the poke would go to
        // everyone.
        if (!seat.isEmpty() && !to) {
            self.emitError(QStringLiteral("session_poke: no such participant"));
            return;
        }
        session->pokes().sendMessage(json::text(*args, "text"), to ? &*to : nullptr);
    });
    driver.addCommand("session_take_back", [](ClientDriver&, const QString&) {
        if (SessionController* session = currentSession()) session->pokes().dropQueuedMessage();
    });
    // {"number": one of the own contacts' numbers, "to": [seat ids], "prompt"}: the host asks.
    driver.addCommand("session_ask", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        SessionController* session = currentSession();
        // The code is needed for its country and salt, both used below.
        if (!args || !session || !session->code()) return;
        const std::optional<QString> number =
            PhoneNormalizer(session->code()->countryCode).normalize(json::text(*args, "number"));
        if (!number) {
            self.emitError(QStringLiteral("session_ask: not a phone number"));
            return;
        }
        // The number is normalized first, since two spellings of it would give different digests;
        // the salt ties the digest to this session.
        const QString digest = ContactHasher(ContactHasher::decodeSalt(session->code()->salt)).digest(*number);
        session->story().askEveryone(digest, participantsAt(*session, *args, "to"),
                             storyPrompt::parse(json::text(*args, "prompt")));
    });
    // {"accepted": flag}
    driver.addCommand("session_answer_story", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        if (SessionController* session = currentSession(); args && session)
            session->story().respondToRequest(json::flag(*args, "accepted"));
    });
    // {"name", "number", "to": [seat ids]}
    driver.addCommand("session_share_contact", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        if (SessionController* session = currentSession(); args && session)
            session->sharedContacts().shareContact(json::text(*args, "name"), json::text(*args, "number"),
                                  participantsAt(*session, *args, "to"));
    });
    // {"to": a seat id, "text", "photo": Base64 or none}: answers {"sent"}.
    driver.addCommand("session_friend_request", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        SessionController* session = currentSession();
        if (!args || !session) return;
        std::optional<Participant> to;
        for (const Participant& one : session->participants())
            if (one.id == json::text(*args, "to")) to = one;
        // Here a seat is required: leaving out "to" is an error, not a request to everyone.
        if (!to) {
            self.emitError(QStringLiteral("session_friend_request: no such participant"));
            return;
        }
        std::optional<QByteArray> photo;
        // Empty text means no photo, not a photo of zero bytes. Qt's default decoding skips
        // characters that are not Base64 and does not refuse them.
        if (const QString text = json::text(*args, "photo"); !text.isEmpty()) photo = QByteArray::fromBase64(text.toLatin1());
        const bool sent = session->friendships().sendFriendRequest(json::text(*args, "text"), photo, *to);
        // A request that was not sent is still an answer, with false, and not an error.
        self.emitEvent("session_friend_request", Json{{"sent", sent}});
    });
    // {"accepted": flag}: answers the shown request.
    driver.addCommand("session_answer_friend", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        if (SessionController* session = currentSession(); args && session)
            session->friendships().answerFriendRequest(json::flag(*args, "accepted"));
    });
    // {"seat"}: ends the friendship with that participant, here and on the service.
    driver.addCommand("session_unfriend", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        SessionController* session = currentSession();
        if (!args || !session) return;
        // A copy of the participant, because the list may change while unfriending is awaited.
        std::optional<Participant> who;
        for (const Participant& one : session->participants())
            if (one.id == json::text(*args, "seat")) who = one;
        if (!who) {
            self.emitError(QStringLiteral("session_unfriend: no such participant"));
            return;
        }
        self.runTask("session_unfriend", unfriendIn(session, *who));
    });
    driver.addCommand("session_leave", [](ClientDriver& self, const QString&) { self.runTask("session_left", leaveSession()); });
    driver.addCommand("session_befriend_host", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("session_befriend_host", befriendHost(*args));
    });
}

}  // namespace velto
