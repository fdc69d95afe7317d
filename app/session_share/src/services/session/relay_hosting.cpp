#include "session_share/src/services/session/relay_hosting.h"

#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/relay_refusal.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

qint64 millisSince(const Timestamp& then) { return Clock::nowUtc().millis() - then.millis(); }

// The relay's close code inside a failed registration, when the relay refused it.
std::optional<int> refusalCode(std::exception_ptr error) {
    try {
        std::rethrow_exception(PairingException::innermostCause(error));
    } catch (const RelayRefusal& refusal) {
        return refusal.closeCode();
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<> leaveUnused(std::unique_ptr<RelayHostSession> session) {
    auto leaving = session->dispose();
    co_await leaving;
}

}  // namespace

RelayHosting::RelayHosting(RelayHostingHost& host, Register registerToken, QObject* parent)
    : QObject(parent), host_(host), registerToken_(std::move(registerToken)) {}

RelayHosting::~RelayHosting() = default;

QCoro::Task<> RelayHosting::start(std::shared_ptr<Completion<>> contactsLoaded) {
    contactsLoaded_ = std::move(contactsLoaded);
    const std::optional<SessionPayload> code = host_.sessionCode();
    if (!code || host_.isClosed()) co_return;
    auto hosting = attempt([&]() -> QCoro::Task<> {
        auto registering = guarded(this, registerToken_(code->token));
        std::unique_ptr<RelayHostSession> session = co_await registering;
        if (host_.isClosed()) {
            startTask(QStringLiteral("relay leave"), leaveUnused(std::move(session)));
            co_return;
        }
        attach(std::move(session));
    });
    if (const Attempt<> hosted = co_await hosting; !hosted) {
        if (host_.isClosed()) co_return;
        debugLine(QStringLiteral("relay hosting unavailable: ") + errorText(hosted.failure()));
        if (std::optional<SessionPayload> current = host_.sessionCode()) host_.showCode(current->copyWith({.relay = false}));
        scheduleRetry();
    }
}

void RelayHosting::attach(std::unique_ptr<RelayHostSession> session) {
    if (session_) disconnect(session_.get(), nullptr, this, nullptr);
    session_ = std::move(session);
    firstLoss_.reset();
    firstRefusal_.reset();
    RelayHostSession* attached = session_.get();
    connect(attached, &RelayHostSession::guestArrived, this, [this, attached] { takeGuests(attached); });
    connect(attached, &RelayHostSession::lost, this,
            [this, attached](std::optional<int> closeCode) { lost(attached, closeCode); });
    if (std::optional<SessionPayload> current = host_.sessionCode()) host_.showCode(current->copyWith({.relay = true}));
    takeGuests(attached);
}

void RelayHosting::takeGuests(RelayHostSession* session) {
    while (session_.get() == session && session->hasGuest())
        startTask(QStringLiteral("relay guest"), admit(session->takeGuest()));
}

// Guests that arrive while the host's contacts load wait for them; a failed load turns them away.
QCoro::Task<> RelayHosting::admit(std::unique_ptr<PeerLink> link) {
    if (auto loaded = contactsLoaded_) {
        auto waiting = attempt([&] { return guarded(this, loaded->wait()); });
        if (const Attempt<> ready = co_await waiting; !ready) {
            auto closing = link->close();
            co_await closing;
            co_return;
        }
    }
    host_.acceptGuest(std::move(link));
}

void RelayHosting::lost(RelayHostSession* session, std::optional<int> closeCode) {
    if (!hosting() || session != session_.get()) return;
    debugLine(QStringLiteral("relay registration lost (") +
              (closeCode ? QString::number(*closeCode) : QStringLiteral("none")) +
              QStringLiteral("): registering again"));
    scheduleRetry(true);
}

void RelayHosting::scheduleRetry(bool now) {
    if (!hosting()) return;
    if (!firstLoss_) firstLoss_ = Clock::nowUtc();
    retry_.cancel();
    std::chrono::milliseconds pause{0};
    if (!now)
        pause = millisSince(*firstLoss_) < std::chrono::milliseconds(shortPauseFor).count() ? shortPause : longPause;
    retry_ = Timer::singleShot(
        pause, [this] { startTask(QStringLiteral("relay registration"), registerAgain()); }, this);
}

QCoro::Task<> RelayHosting::registerAgain() {
    retry_.cancel();
    const std::optional<SessionPayload> code = host_.sessionCode();
    if (!hosting() || registering_ || !code || (session_ && session_->isOpen())) co_return;
    registering_ = true;
    auto registering = attempt([&] { return guarded(this, registerToken_(code->token)); });
    Attempt<std::unique_ptr<RelayHostSession>> registered = co_await registering;
    const std::exception_ptr failure = registered.failure();
    registering_ = false;
    if (failure) {
        debugLine(QStringLiteral("relay registration again: ") + errorText(failure));
        const std::optional<int> closeCode = refusalCode(failure);
        if (closeCode == RelayRefusal::unusableCode || closeCode == RelayRefusal::tokenHeld)
            refused(*closeCode);
        else
            scheduleRetry();
        co_return;
    }
    std::unique_ptr<RelayHostSession> session = std::move(*registered);
    if (!hosting()) {
        startTask(QStringLiteral("relay leave"), leaveUnused(std::move(session)));
        co_return;
    }
    const std::optional<SessionPayload> current = host_.sessionCode();
    if (!current || current->token != code->token) {
        startTask(QStringLiteral("relay leave"), leaveUnused(std::move(session)));
        scheduleRetry(true);
        co_return;
    }
    attach(std::move(session));
}

// A token the relay cannot use is given up at once; one held by another registration only when
// the refusals went on past the patience, since a lost registration of ours may still hold it.
void RelayHosting::refused(int closeCode) {
    if (!firstRefusal_) firstRefusal_ = Clock::nowUtc();
    const bool giveUp = closeCode == RelayRefusal::unusableCode ||
                        millisSince(*firstRefusal_) > std::chrono::milliseconds(heldTokenPatience).count();
    if (!giveUp) {
        scheduleRetry();
        return;
    }
    firstRefusal_.reset();
    host_.takeNewCode();
    scheduleRetry(true);
}

void RelayHosting::reconnect() {
    if (!session_ || !session_->isOpen())
        scheduleRetry(true);
    else
        session_->pollNow();
}

std::optional<RelayHostingIds> RelayHosting::ids() const {
    if (!session_ || !session_->isOpen()) return std::nullopt;
    return RelayHostingIds{.token = session_->token(), .key = session_->key()};
}

void RelayHosting::reset() {
    retry_.cancel();
    firstLoss_.reset();
    firstRefusal_.reset();
}

std::unique_ptr<RelayHostSession> RelayHosting::takeSession() {
    retry_.cancel();
    if (session_) disconnect(session_.get(), nullptr, this, nullptr);
    return std::move(session_);
}

}  // namespace velto
