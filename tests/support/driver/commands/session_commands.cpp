// Driver commands of sessions: hand a vCard file to the driver's contact list, host or join one
// session, read its state, leave it. Every change of the session prints one "session" event
// with the role, phase, detail, code, participants and the mutual contacts with their holders.
#include "device/src/contacts_cache.h"
#include "device/src/vcard_contacts_repository.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "session_share/src/services/session/session_controller.h"

#include <QUuid>
#include <memory>

namespace velto {

namespace {

struct DriverSession {
    ContactsCache contacts;
    std::unique_ptr<SessionController> controller;
    QString device = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

DriverSession& driverSession() {
    static DriverSession* session = new DriverSession;
    return *session;
}

const char* roleName(const std::optional<SessionRole>& role) {
    if (!role) return "";
    return *role == SessionRole::hub ? "hub" : "member";
}

const char* phaseName(SessionPhase phase) {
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

QString seatId(int seat) { return seat == 0 ? QStringLiteral("hub") : QStringLiteral("p") + QString::number(seat); }

Json stateOf(const SessionController* session) {
    if (!session) return Json{{"role", ""}, {"phase", "idle"}, {"participants", Json::array()}, {"mutual", Json::array()}};
    Json participants = Json::array();
    for (const Participant& one : session->participants())
        participants.push_back(Json{{"id", one.id.toStdString()}, {"name", one.name.toStdString()}, {"present", one.present}});
    Json mutual = Json::array();
    if (const auto& result = session->result()) {
        for (const MutualContact& contact : result->mutual) {
            Json numbers = Json::array();
            for (const QString& number : contact.numbers) numbers.push_back(number.toStdString());
            Json holders = Json::array();
            for (int position : contact.peers) holders.push_back(seatId(result->peers[position].seat).toStdString());
            mutual.push_back(Json{{"name", contact.entry.name.toStdString()}, {"numbers", numbers}, {"holders", holders}});
        }
    }
    return Json{{"role", roleName(session->role())},
                {"phase", phaseName(session->phase())},
                {"detail", session->detailText().value_or(QString()).toStdString()},
                {"error", session->errorText().toStdString()},
                {"ended", session->isEnded()},
                {"seat", session->ownSeatId().toStdString()},
                {"code", session->code() ? session->code()->encode().toStdString() : std::string()},
                {"participants", participants},
                {"mutual", mutual}};
}

QCoro::Task<std::optional<QString>> answerAddress(QString address) {
    if (address.isEmpty()) co_return std::nullopt;
    co_return address;
}

// A new session of the driver, in place of one it may still have.
SessionController& newSession(ClientDriver& driver, const Json& args) {
    DriverSession& state = driverSession();
    if (state.controller) state.controller->dispose();
    SessionControllerSetup setup;
    setup.name = json::text(args, "name", QStringLiteral("Member"));
    setup.deviceId = state.device;
    setup.contactsCache = &state.contacts;
    if (json::member(args, "lanAddress")) {
        const QString address = json::text(args, "lanAddress");
        setup.lanAddress = [address] { return answerAddress(address); };
    }
    if (json::member(args, "bind")) setup.bindAddress = QHostAddress(json::text(args, "bind"));
    state.controller = std::make_unique<SessionController>(std::move(setup));
    SessionController* session = state.controller.get();
    session->setShareNames(json::flag(args, "shareNames"));
    session->setRemember(json::flag(args, "remember"));
    QObject::connect(session, &SessionController::changed, &driver,
                     [&driver, session] { driver.emitEvent("session", stateOf(session)); });
    return *session;
}

// {"vcf": path}: the file's cards become the driver's contacts.
QCoro::Task<Json> useVcf(Json args) {
    const QList<RawContact> cards = VCardContactsRepository::rawFromVcf(VCardContactsRepository::readVcfFile(json::text(args, "vcf")));
    driverSession().contacts.useContacts(cards);
    co_return Json{{"count", cards.size()}};
}

QCoro::Task<Json> leaveSession() {
    DriverSession& state = driverSession();
    std::unique_ptr<SessionController> session = std::move(state.controller);
    if (session) {
        auto leaving = session->leave();
        co_await leaving;
    }
    Json last = stateOf(session.get());
    if (session) session->dispose();
    co_return last;
}

}  // namespace

void addSessionCommands(ClientDriver& driver) {
    driver.addCommand("session_contacts", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("session_contacts", useVcf(*args));
    });
    driver.addCommand("session_host", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) startTask(QStringLiteral("driver"), newSession(self, *args).startHosting());
    });
    driver.addCommand("session_join", [](ClientDriver& self, const QString& arguments) {
        auto args = self.jsonArguments(arguments);
        if (!args) return;
        const std::optional<SessionPayload> code = SessionPayload::tryDecode(json::text(*args, "code"));
        if (!code) {
            self.emitError(QStringLiteral("session_join: not a session code"));
            return;
        }
        startTask(QStringLiteral("driver"), newSession(self, *args).joinSession(*code));
    });
    driver.addCommand("session_state", [](ClientDriver& self, const QString&) {
        self.emitEvent("session_state", stateOf(driverSession().controller.get()));
    });
    driver.addCommand("session_leave", [](ClientDriver& self, const QString&) { self.runTask("session_left", leaveSession()); });
}

}  // namespace velto
