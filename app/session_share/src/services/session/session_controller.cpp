#include "session_share/src/services/session/session_controller.h"

#include "device/src/contacts_unavailable.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/transport/local_network.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

// How long the host waits for its LAN address.
constexpr std::chrono::seconds addressWait{3};

QCoro::Task<> readTrusted(QPointer<TrustedContacts> trusted) {
    auto loading = trusted->load();
    co_await loading;
}

QCoro::Task<std::optional<QString>> lanAddressOf(Dialer::LanAddress lanAddress) {
    try {
        auto asking = withTimeLimit(lanAddress(), std::chrono::milliseconds(addressWait));
        std::optional<QString> address = co_await asking;
        co_return address;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The sentence a failure ends the session with.
QString sentenceOf(std::exception_ptr error, const std::function<QString(std::exception_ptr)>& sentenceFor) {
    try {
        std::rethrow_exception(error);
    } catch (const PairingException& pairing) {
        return pairing.sentence();
    } catch (const TimeoutException&) {
        return SessionController::timeoutSentence;
    } catch (const std::exception& other) {
        return sentenceFor ? sentenceFor(error) : QString::fromUtf8(other.what());
    } catch (...) {
        return sentenceFor ? sentenceFor(error) : QStringLiteral("Something went wrong.");
    }
}

}  // namespace

// The session's parts reach the controller through this: the run, the links with their relay
// registration, and the contact exchange. It reads and moves the controller's own state.
class SessionController::Hosts final : public SessionLinksHost, public SessionRunHost, public ContactExchangeHost {
public:
    explicit Hosts(SessionController& session)
        : session_(session) {}

    bool isClosed() const override { return session_.closed_; }
    std::optional<SessionPayload> sessionCode() const override { return session_.code_; }
    void notice(const QString& text) override {
        if (session_.closed_) return;
        emit session_.noticed(text);
    }

    // The links and the relay registration.
    bool isHub() const override { return session_.run_->isHub(); }
    void showCode(SessionPayload code) override {
        session_.code_ = std::move(code);
        session_.set(session_.phase_, session_.detail_);
    }
    // The service no longer takes the token: the session gets a new code, the old one retired.
    void takeNewCode() override {
        if (!session_.code_ || session_.closed_) return;
        session_.links_->retireToken(session_.code_->token);
        session_.code_ = session_.code_->copyWith({.token = HostSession::randomToken()});
        session_.set(session_.phase_, QStringLiteral("This session has a new code: show this one"));
        notice(QStringLiteral(
            "The service lost this session, so it has a new code. Show the new one to anyone joining."));
    }
    void acceptGuest(std::unique_ptr<PeerLink> link) override { session_.acceptGuest(std::move(link)); }
    void guestFailed(std::exception_ptr error) override {
        session_.fail(sentenceOf(error, session_.setup_.sentenceFor));
    }
    void seatWentQuiet(const QString& seat) override { session_.run_->wentQuiet(seat); }
    void showStep(const QString& detail) override { session_.set(SessionPhase::connecting, detail); }

    // The run of the links.
    SessionAccountIds accountIds() const override {
        return session_.setup_.accountIds ? session_.setup_.accountIds() : SessionAccountIds{};
    }
    void showRunPhase(SessionPhase phase, std::optional<QString> detail) override {
        session_.set(phase, std::move(detail));
    }
    void showRunDetail(const QString& detail) override { session_.set(session_.phase_, detail); }
    void showRunEvent(const QString& detail) override {
        session_.set(session_.contacts_->hasResult() ? SessionPhase::live : session_.phase_, detail);
    }
    void fail(const QString& text) override { session_.fail(text); }
    QString describe(std::exception_ptr error) const override {
        return sentenceOf(error, session_.setup_.sentenceFor);
    }
    void redrawRun() override { emit session_.changed(); }

    // The contact exchange.
    qint64 ownUserId() const override { return session_.ownUserId(); }
    bool sharesNames() const override { return session_.run_->sharesNames(); }
    std::optional<QString> sessionSalt() const override {
        return session_.code_ ? std::optional<QString>(session_.code_->salt) : std::nullopt;
    }
    void showLoadingContacts() override {
        session_.set(SessionPhase::loadingContacts, QStringLiteral("Reading your contacts"));
    }
    void showContactsPhase() override {
        session_.set(session_.contacts_->hasResult() ? SessionPhase::live : session_.phase_);
    }

private:
    SessionController& session_;
};

SessionController::SessionController(SessionControllerSetup setup, QObject* parent)
    : Listenable(parent),
      setup_(std::move(setup)) {
    if (!setup_.lanAddress) setup_.lanAddress = [] { return LocalNetwork::currentAddress(); };
    hosts_ = std::make_unique<Hosts>(*this);
    links_ = std::make_unique<SessionLinks>(this, *hosts_,
                                            SessionLinks::Setup{.lanAddress = setup_.lanAddress,
                                                                .lanConnect = setup_.lanConnect,
                                                                .relay = setup_.relay,
                                                                .relayHost = setup_.relayHost});
    run_ = std::make_unique<SessionRun>(this, *links_, *hosts_,
                                        SessionRun::Setup{.name = setup_.name, .deviceId = setup_.deviceId});
    // Who was unfriended is read from what is loaded, so the list is read before any offer.
    if (setup_.trusted && !setup_.trusted->isLoaded())
        startTask(QStringLiteral("trusted contacts"), readTrusted(setup_.trusted));
    if (!setup_.friendships)
        setup_.friendships = Zavevidhips::forApp(
            [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); }, setup_.trusted);
    makeParts();
}

void SessionController::makeParts() {
    contacts_ = std::make_unique<ContactExchange>(*run_, *hosts_, this,
                                                  ContactExchange::Setup{.contactsCache = setup_.contactsCache,
                                                                         .accountContacts = setup_.accountContacts,
                                                                         .contactsFile = setup_.contactsFile,
                                                                         .trusted = setup_.trusted});
    shared_ = std::make_unique<SharedContacts>(*run_, *contacts_);
    pokes_ = std::make_unique<SessionPokes>(*run_);
    story_ = std::make_unique<StoryGame>(*run_);
    friendships_ = std::make_unique<SessionFriendships>(
        *run_, this,
        SessionFriendships::Setup{.name = setup_.name,
                                  .deviceId = setup_.deviceId,
                                  .ownUserId = [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); },
                                  .trusted = setup_.trusted,
                                  .friendships = setup_.friendships});
    run_->attach({.contacts = *contacts_,
                  .shared = *shared_,
                  .friendships = *friendships_,
                  .pokes = *pokes_,
                  .story = *story_});
}

SessionController::~SessionController() {
    if (!closed_) dispose();
}

void SessionController::set(SessionPhase phase, std::optional<QString> detail) {
    if (closed_) return;
    phase_ = phase;
    detail_ = std::move(detail);
    if (phase != SessionPhase::failed) errorText_.clear();
    emit changed();
}

void SessionController::fail(const QString& text) {
    if (closed_) return;
    errorText_ = text;
    phase_ = SessionPhase::failed;
    contacts_->failFirstResult(std::make_exception_ptr(PairingException(text)));
    emit changed();
}

void SessionController::resetForNewSession() {
    links_->reset();
    run_->reset();
    contacts_->reset();
    pokes_->reset();
    story_->reset();
    friendships_->reset();
    errorText_.clear();
    detail_.reset();
}

QCoro::Task<> SessionController::startHosting() {
    try {
        auto hosting = guarded(this, host());
        co_await hosting;
    } catch (const OwnerGone&) {
    } catch (...) {
        fail(sentenceOf(std::current_exception(), setup_.sentenceFor));
    }
}

QCoro::Task<> SessionController::host() {
    resetForNewSession();
    run_->begin(SessionRole::hub);
    set(SessionPhase::waitingForPeer, QStringLiteral("Opening a session"));

    auto asking = guarded(this, lanAddressOf(setup_.lanAddress));
    std::optional<QString> address = co_await asking;
    auto opening = guarded(this, links_->openLan(contacts_->countryCode(), setup_.name, address.value_or(QString()),
                                                 setup_.bindAddress));
    const SessionPayload lanCode = co_await opening;
    code_ = lanCode.copyWith({.relay = true, .locked = false, .hostPin = hostPin_});
    emit changed();

    // The relay registers while the contacts load; its guests wait for them.
    auto contactsLoaded = std::make_shared<Completion<>>();
    auto relayFirst = guarded(this, links_->startRelay(contactsLoaded));
    auto loading = attempt([&] { return guarded(this, contacts_->loadContacts()); });
    if (const Attempt<> loaded = co_await loading; !loaded) {
        contactsLoaded->fail(loaded.failure());
        std::rethrow_exception(loaded.failure());
    }
    contactsLoaded->complete();
    co_await relayFirst;
    if (closed_) {
        // Disposal started leaving already; what opened after it is closed here.
        auto closing = links_->closeLateServers();
        co_await closing;
        co_return;
    }
    set(SessionPhase::waitingForPeer, QStringLiteral("Waiting for someone to scan"));
    links_->listenForGuests();
    if (!address && !links_->relayHosting()) fail(noNetworkSentence);
}

void SessionController::reconnectRelay() {
    if (closed_ || !run_->isHub() || !code_) return;
    links_->reconnectRelay();
}

QCoro::Task<> SessionController::joinSession(SessionPayload code) {
    try {
        resetForNewSession();
        run_->begin(SessionRole::member);
        if (code.sessionKey.isEmpty()) throw PairingException(olderCodeSentence);
        contacts_->setCountryCode(code.countryCode);
        code_ = code;
        auto loading = guarded(this, contacts_->loadContacts());
        co_await loading;
        set(SessionPhase::connecting, QStringLiteral("Connecting to ") + code.hostName);
        auto dialing = guarded(this, links_->dial(code));
        std::unique_ptr<PeerLink> raw = co_await dialing;
        if (closed_) {
            auto closing = raw->close();
            co_await closing;
            co_return;
        }
        set(SessionPhase::exchanging, QStringLiteral("Connected"));
        auto running = guarded(this, run_->runMemberLink(std::move(raw), code));
        co_await running;
    } catch (const OwnerGone&) {
    } catch (...) {
        fail(sentenceOf(std::current_exception(), setup_.sentenceFor));
    }
}

QCoro::Task<> SessionController::leave() { return links_->leave(); }

void SessionController::dispose() {
    if (closed_) return;
    closed_ = true;
    contacts_->failFirstResult(std::make_exception_ptr(PairingException(closedSentence)));
    startTask(QStringLiteral("session leave"), leave());
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace velto
