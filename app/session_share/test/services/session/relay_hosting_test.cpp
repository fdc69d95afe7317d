#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"
#include "link_test_support.h"
#include "relay_test_support.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::answerAddress;
using testing_support::InMemorySession;
using testing_support::RelayService;
using testing_support::vcfSource;
using testing_support::waitOnEvents;
using testing_support::watch;
using namespace std::chrono_literals;

const QString newCodeNotice =
    QStringLiteral("The service lost this session, so it has a new code. Show the new one to anyone joining.");

QCoro::Task<bool> fillOnceLoaded(std::shared_ptr<Completion<bool>> loaded, VCardContactsRepository& source) {
    auto waiting = loaded->wait();
    const bool fill = co_await waiting;
    if (fill) source.usePickedText(InMemorySession::defaultCard);
    co_return fill;
}

// A host on the relay of a test service in this process; its guests are whole controllers that
// reach it over the local network or, from another network, through the relay.
struct RelayHost : RelayService {
    std::unique_ptr<SessionController> host;
    std::vector<std::unique_ptr<SessionController>> guests;
    QStringList notices;
    QList<qint64> registrations;  // virtual milliseconds of every "host" call the relay got

    // Waits until hosting is set up, unless the host's contacts are held back.
    explicit RelayHost(std::function<void(SessionControllerSetup&)> prepare = {}, bool contactsHeld = false) {
        QObject::connect(&service, &TestService::requestLogged, [this](int index) {
            if (service.requests()[index].path.endsWith(u"/host")) registrations.append(time.now().millis());
        });
        host = make(QStringLiteral("Hosty"), QStringLiteral("127.0.0.1"), prepare);
        QObject::connect(host.get(), &SessionController::noticed, [this](const QString& text) { notices.append(text); });
        watch(host->startHosting());
        if (contactsHeld) return;
        EXPECT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, 10s) ||
                    host->phase() == SessionPhase::failed);
    }

    // The controllers leave as they go; their leaving ends here, while the service and the
    // clock it runs on still stand, not in the program's teardown.
    ~RelayHost() {
        guests.clear();
        host.reset();
        advance(1s, 100ms);
    }

    std::unique_ptr<SessionController> make(const QString& name, const QString& address,
                                            const std::function<void(SessionControllerSetup&)>& prepare = {}) {
        SessionControllerSetup setup;
        setup.name = name;
        setup.deviceId = name + QStringLiteral("-device");
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [address] { return answerAddress(address); };
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
        if (prepare) prepare(setup);
        return std::make_unique<SessionController>(std::move(setup));
    }

    // A guest from `address` joins with `code`; it is given until its phase settles.
    SessionController& join(const QString& name, const QString& address, const SessionPayload& code) {
        guests.push_back(make(name, address));
        SessionController& guest = *guests.back();
        watch(guest.joinSession(code));
        advanceUntil([&] { return guest.phase() == SessionPhase::live || guest.phase() == SessionPhase::failed; }, 10s);
        return guest;
    }

    // The virtual seconds from the first registration at or after `from` to each later one.
    QList<qint64> secondsOfRegistrations(int from) const {
        QList<qint64> seconds;
        for (int n = from; n < registrations.size(); ++n)
            seconds.append((registrations[n] - registrations[from] + 500) / 1000);
        return seconds;
    }
};

TEST(RelayHosting, TheCodeFollowsTheRegistration) {
    for (const bool withAddress : {true, false}) {
        RelayHost relay([&](SessionControllerSetup& setup) {
            if (!withAddress) setup.lanAddress = [] { return answerAddress(std::nullopt); };
        });
        ASSERT_TRUE(relay.host->code());
        EXPECT_TRUE(relay.host->code()->relay);
        ASSERT_TRUE(relay.host->relayHosting());
        EXPECT_EQ(relay.host->relayHosting()->token, relay.host->code()->token);
        // Without a LAN address the registration alone keeps the session up.
        EXPECT_NE(relay.host->phase(), SessionPhase::failed) << withAddress;
    }
    // Without either, hosting fails with the Part's sentence.
    RelayHost offline([](SessionControllerSetup& setup) {
        setup.lanAddress = [] { return answerAddress(std::nullopt); };
        setup.relayHost = [](QString) -> QCoro::Task<std::unique_ptr<RelayHostSession>> {
            throw PairingException(QStringLiteral("no relay"));
            co_return std::unique_ptr<RelayHostSession>();
        };
    });
    EXPECT_EQ(offline.host->errorText(), SessionController::noNetworkSentence);
    EXPECT_FALSE(offline.host->code()->relay);
}

TEST(RelayHosting, ALostRegistrationIsRetriedAtOnceThenEveryFiveAndLaterFifteenSeconds) {
    RelayHost relay;
    ASSERT_EQ(relay.registrations.size(), 1);
    session_relay::forceClose(relay.service, QStringLiteral("host"), 4404, 20);
    session_relay::dropHost(relay.service, relay.host->code()->token);
    relay.advance(96s);
    EXPECT_EQ(relay.secondsOfRegistrations(1),
              (QList<qint64>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 75, 90}));
    // The code keeps its relay mark through an outage of a live registration.
    EXPECT_TRUE(relay.host->code()->relay);
    EXPECT_FALSE(relay.host->relayHosting());
}

TEST(RelayHosting, RefusedTokensGiveANewCodeAsTheRelayTellsThemApart) {
    const struct {
        int closeCode;
        int refusals;
        QList<qint64> seconds;  // of the attempts after the loss
    } cases[] = {
        // Held by another registration: retried until more than 45 s after the first refusal.
        {4409, 11, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50}},
        // Not usable at all: a new code at once.
        {4400, 1, {0, 0}},
    };
    for (const auto& one : cases) {
        RelayHost relay;
        const SessionPayload first = *relay.host->code();
        session_relay::forceClose(relay.service, QStringLiteral("host"), one.closeCode, one.refusals);
        session_relay::dropHost(relay.service, first.token);
        relay.advance(70s);
        EXPECT_EQ(relay.secondsOfRegistrations(1), one.seconds) << one.closeCode;

        const SessionPayload now = *relay.host->code();
        EXPECT_NE(now.token, first.token);
        EXPECT_EQ(now.sessionKey, first.sessionKey);
        EXPECT_TRUE(now.relay);
        ASSERT_TRUE(relay.host->relayHosting());
        EXPECT_EQ(relay.host->relayHosting()->token, now.token);
        EXPECT_EQ(relay.host->detailText(), QStringLiteral("This session has a new code: show this one"));
        EXPECT_EQ(relay.notices, QStringList{newCodeNotice});

        // Someone who still holds the old code gets in over the local network.
        SessionController& ana = relay.join(QStringLiteral("Ana"), QStringLiteral("127.0.0.1"), first);
        EXPECT_EQ(ana.phase(), SessionPhase::live) << ana.errorText().toStdString();
        EXPECT_EQ(ana.ownSeatId(), QStringLiteral("p1"));
    }
}

TEST(RelayHosting, RelayGuestsWaitForTheHostsContacts) {
    for (const bool loads : {true, false}) {
        auto loaded = std::make_shared<Completion<bool>>();
        RelayHost relay([&](SessionControllerSetup& setup) {
            setup.contactsFile = [loaded](VCardContactsRepository& source) { return fillOnceLoaded(loaded, source); };
        }, true);
        ASSERT_TRUE(relay.advanceUntil([&] { return relay.host->relayHosting().has_value(); }));
        // From another network the guest comes through the relay before anyone dials the LAN server.
        relay.guests.push_back(relay.make(QStringLiteral("Ana"), QStringLiteral("127.0.1.5")));
        SessionController& ana = *relay.guests.back();
        watch(ana.joinSession(*relay.host->code()));
        ASSERT_TRUE(relay.advanceUntil([&] { return !session_relay::guestsOf(relay.service, relay.host->code()->token).isEmpty(); }));
        relay.advance(2s);
        EXPECT_TRUE(relay.host->participants().isEmpty());

        loaded->complete(loads);
        if (loads) {
            ASSERT_TRUE(relay.advanceUntil([&] { return ana.phase() == SessionPhase::live; }, 10s)) << ana.errorText().toStdString();
            EXPECT_EQ(relay.host->participants().size(), 1);
        } else {
            relay.advance(35s, 100ms);
            EXPECT_EQ(relay.host->phase(), SessionPhase::failed);
            EXPECT_TRUE(relay.host->participants().isEmpty());
            EXPECT_EQ(ana.phase(), SessionPhase::failed);
        }
    }
}

TEST(RelayHosting, ComingBackToTheFrontPollsOrRegistersAtOnce) {
    RelayHost relay;
    relay.advance(100ms);
    const int receives = session_relay::calls(relay.service, QStringLiteral("receive"));
    relay.host->reconnectRelay();
    EXPECT_TRUE(testing_support::waitForTheWire());
    EXPECT_EQ(session_relay::calls(relay.service, QStringLiteral("receive")), receives + 1);

    session_relay::forceClose(relay.service, QStringLiteral("host"), 4404);
    session_relay::dropHost(relay.service, relay.host->code()->token);
    relay.advance(1s);
    ASSERT_EQ(relay.registrations.size(), 2);  // the first, refused, attempt; the next is 5 s away
    relay.host->reconnectRelay();
    relay.advance(0ms);
    EXPECT_EQ(relay.registrations.size(), 3);
    EXPECT_TRUE(relay.host->relayHosting());
}

TEST(RelayDialing, AnExpiredSessionEndsAtOnceAndAnUnknownOneAtTheDeadline) {
    RelayService relay;
    const SessionPayload code =
        HostSession::newPayload(QStringLiteral("1"), QStringLiteral("Hosty"), QStringLiteral("10.9.9.9"), 4321)
            .copyWith({.relay = true});
    auto joinFrom = [&]() {
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Ana");
        setup.deviceId = QStringLiteral("ana-device");
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.1.5")); };
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
        auto guest = std::make_unique<SessionController>(std::move(setup));
        watch(guest->joinSession(code));
        waitOnEvents([&] { return guest->phase() == SessionPhase::connecting; }, 10s);
        return guest;
    };

    session_relay::forceClose(relay.service, QStringLiteral("guest"), 4408);
    auto expired = joinFrom();
    relay.advance(100ms);
    EXPECT_EQ(expired->errorText(),
              QStringLiteral("Could not reach Hosty on this network or through the service (That session has expired.). "
                             "Check both phones are online, or that the session is still open, and try again."));

    const int before = session_relay::calls(relay.service, QStringLiteral("guest"));
    auto unknown = joinFrom();
    relay.advance(119s, 100ms);
    EXPECT_NE(unknown->phase(), SessionPhase::failed);
    EXPECT_EQ(unknown->detailText(), QStringLiteral("Reconnecting to Hosty’s session…"));
    relay.advance(6s, 100ms);
    EXPECT_EQ(unknown->errorText(), QStringLiteral("That session ended. Ask Hosty for their new code."));
    // Every 5 s from 0 to 120 s, and once more at 125 s, the first try past the deadline.
    EXPECT_EQ(session_relay::calls(relay.service, QStringLiteral("guest")) - before, 26);
}

}  // namespace
}  // namespace velto
