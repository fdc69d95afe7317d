/*
 * Runs relay hosts, guests and bare channels against a test relay service, mostly on a virtual
 * clock. A host registers a token, a guest joins by that token, and frames then travel through
 * send calls and repeated receive polls. The Relay fixture wraps the usual steps, and tests
 * advance its time to let polls and pauses happen. Faults, forced closes, held calls and changed
 * paces are set on the service to reach the failure paths. Sessions and links are owned by the
 * test, so a host has to be kept in a local for as long as guests need it.
 */
#include "session_share/src/services/transport/relay_channel.h"
#include "session_share/src/services/transport/relay_endpoints.h"
#include "session_share/src/services/transport/relay_guest_session.h"
#include "session_share/src/services/transport/relay_host_session.h"
#include "session_share/src/services/transport/web_socket_peer_link.h"

#include "link_test_support.h"
#include "relay_test_support.h"

#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::LinkRecord;
using testing_support::RelayService;
using testing_support::sentenceOf;
using testing_support::watch;
using namespace std::chrono_literals;

// H sorts before Z, and the tests that use both tokens expect the host of the lower one to stay
// host.
const QString hostToken = QStringLiteral("HQST2345");
const QString otherToken = QStringLiteral("ZQST2345");

struct Relay : RelayService {
    // Runs virtual time until the start has ended either way. A refusal is reported as a test
    // failure with its sentence, and the caller then gets nullptr.
    std::unique_ptr<RelayHostSession> host(const QString& token = hostToken) {
        auto started = watch(RelayHostSession::start(token));
        EXPECT_TRUE(advanceUntil([&] { return started->done; }));
        if (started->error) ADD_FAILURE() << sentenceOf(started->error).toStdString();
        return started->value ? std::move(*started->value) : nullptr;
    }

    // Hands back the whole outcome and not just the link, because many tests want the error. The
    // argument own is the joiner's own token, given when the joiner is a host as well.
    std::shared_ptr<testing_support::Outcome<std::unique_ptr<RelayHostLink>>> join(
        const QString& token = hostToken, std::function<void(QString)> onCrossed = {}, const QString& own = {}) {
        auto joining = watch(RelayGuestSession::connect(token, std::move(onCrossed), own));
        EXPECT_TRUE(advanceUntil([&] { return joining->done; }));
        return joining;
    }

    // takeGuest gives the link away and returns null once no guest is waiting, so the wait for
    // hasGuest has to come first.
    std::unique_ptr<PeerLink> nextGuest(RelayHostSession& session) {
        EXPECT_TRUE(advanceUntil([&] { return session.hasGuest(); }));
        return session.takeGuest();
    }

    // The next receive of a host answers these frames.
    void receiveAnswers(Json frames) {
        // The fault serves one poll, after which the relay's own answers resume. The route names
        // no particular token, so the tests that use this run one host and no joined guest;
        // another poller could take the answer instead.
        service.injectFault("GET", "/api/relay/:token/receive",
                            ServiceFault::answer(200, Json{{"cursor", 99}, {"frames", std::move(frames)}}).times(1));
    }
};

// The frame travels as encoded text inside the JSON, not as a nested object.
Json dataFrom(const QString& peer, const WireMessage& frame) {
    return Json{{"peer", peer.toStdString()}, {"data", frame.encode().toStdString()}};
}

TEST(RelayChannel, AnAnswerWithoutAKeyFails) {
    Relay relay;
    relay.host();
    // The answer has status 200 and a pace but no key, so success has to be judged by the body. No
    // count is set, so the fault still holds for the join further down.
    relay.service.injectFault("POST", "/api/relay/:token/guest", ServiceFault::answer(200, Json{{"pollAfterMs", 10}}));
    auto opened = watch(RelayChannel::open(false, hostToken, RelayChannel::guestTimeout));
    ASSERT_TRUE(relay.advanceUntil([&] { return opened->done; }));
    EXPECT_EQ(sentenceOf(opened->error), RelayChannel::noKey);

    auto joined = relay.join();
    EXPECT_EQ(sentenceOf(joined->error), QStringLiteral("The relay refused: no key."));
}

TEST(RelayChannel, CrossedHostsHearTheDetailBeforeTheLink) {
    Relay relay;
    auto mine = relay.host(hostToken);
    auto theirs = relay.host(otherToken);
    QStringList heard;
    // The joiner passes hostToken as its own, which makes it a host that opens another host's
    // code.
    auto joined = relay.join(otherToken, [&](const QString& detail) { heard.append(detail); }, hostToken);
    ASSERT_TRUE(joined->value);
    // The whole list is compared, so the sentence must come exactly once.
    EXPECT_EQ(heard, QStringList{QStringLiteral("You both opened each other's code: they join your session.")});
}

TEST(RelayChannel, FramesBeforeAnyoneListensComeFirstAndTheCloseAfterThem) {
    Relay relay;
    auto host = relay.host();
    auto joined = relay.join();
    ASSERT_TRUE(joined->value);
    std::unique_ptr<PeerLink> guest = relay.nextGuest(*host);
    ASSERT_TRUE(guest);
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        guest->send(WireMessage::bye(name));
    // Lets the three sends go out before the host leaves, since leaving waits only a limited time
    // for queued sends.
    relay.advance(200ms);
    auto leaving = watch(host->dispose());
    relay.advanceUntil([&] { return leaving->done; });
    RelayHostLink& toHost = **joined->value;
    // The link is already closed before a listener exists, so the record below can only be filled
    // from what the link kept: the frames first, then the reason, then the end.
    ASSERT_TRUE(relay.advanceUntil([&] { return !toHost.isOpen(); }));

    LinkRecord record(toHost);
    EXPECT_EQ(record.events, (QStringList{QStringLiteral("frame ") + WireMessage::bye("one").encode(),
                                          QStringLiteral("frame ") + WireMessage::bye("two").encode(),
                                          QStringLiteral("frame ") + WireMessage::bye("three").encode(),
                                          QStringLiteral("error The host has left the session."),
                                          QStringLiteral("end")}));
}

TEST(RelayChannel, ThePaceOfTheRelayDecidesWhenToPollAgain) {
    for (const auto pace : {0ms, 20ms}) {
        Relay relay;
        auto host = relay.host();
        // The host is already pausing at the old pace and learns the new one only from its next
        // answer.
        session_relay::setPace(relay.service, pace, 30s);
        const int before = session_relay::calls(relay.service, QStringLiteral("receive"));
        // One pause of the old pace ends; then the virtual clock stands still, and only a
        // pause of 0 lets the polls go on.
        relay.time.advance(RelayService::pace);
        // This wait is in real time. For 20 ms the condition is not expected to come true, so that
        // round uses up the full 500 ms.
        testing_support::waitOnEvents([&] { return session_relay::calls(relay.service, "receive") > before + 5; }, 500ms);
        const int polls = session_relay::calls(relay.service, QStringLiteral("receive")) - before;
        // With 20 ms, the poll that ends the old pause brings the new pace, and the pause after it
        // cannot end on a clock that stands still. With 0 there is no pause to wait for, so polls
        // follow one another.
        if (pace == 0ms)
            EXPECT_GT(polls, 5);
        else
            EXPECT_LE(polls, 2);
        // callsInFlight is a static count, so the calls of this round must be gone before the next
        // round starts with a new relay.
        host.reset();
        testing_support::waitOnEvents([] { return RelayEndpoints::callsInFlight() == 0; }, 2s);
    }
}

TEST(RelayChannel, AFailureStreakEndsTheChannelOnlyPastTheIdleLimit) {
    Relay relay;
    // Polls come one second apart, and the relay's idle limit is 30 s.
    session_relay::setPace(relay.service, 1000ms, 30s);
    auto opened = watch(RelayChannel::open(true, hostToken, RelayChannel::hostTimeout));
    ASSERT_TRUE(relay.advanceUntil([&] { return opened->done; }));
    ASSERT_TRUE(opened->value);
    std::shared_ptr<RelayChannel> channel = *opened->value;
    std::vector<std::optional<int>> closes;
    // Keeps each close code, so the test can tell one close from several and a close without a
    // code from a refusal.
    watch(channel->poll([&](std::optional<int> code) { closes.push_back(code); }, {}));

    // 25 s of dropped connections, one good answer, then 25 s more: ridden out.
    relay.service.injectFault("GET", "/api/relay/:token/receive", ServiceFault::drop());
    relay.advance(25s, 500ms);
    relay.service.clearFaults();
    // At a pace of 1 s this leaves room for a good answer, which must reset the streak. Without
    // that reset, 25 s and 25 s would add up to 50 s and pass the 30 s limit.
    relay.advance(1s, 500ms);
    relay.service.injectFault("GET", "/api/relay/:token/receive", ServiceFault::drop());
    relay.advance(25s, 500ms);
    EXPECT_TRUE(channel->isOpen());
    EXPECT_TRUE(closes.empty());

    // Now 25 s and 7 s make 32 s of failures with no good answer between them, which is past the
    // limit.
    relay.advance(7s, 500ms);
    EXPECT_FALSE(channel->isOpen());
    // Dropped connections carry no relay code, so the one close arrives with nullopt.
    EXPECT_EQ(closes, (std::vector<std::optional<int>>{std::nullopt}));
}

TEST(RelayGuestSession, EachRefusalHasItsSentence) {
    const struct {
        // nullopt marks the row where the relay cannot be reached at all; the other rows are
        // refusals with that close code.
        std::optional<int> closeCode;
        QString sentence;
    } cases[] = {
        {4400, "That code is not one this app can use."},
        {4404, "That session is not on the service. Ask the host to keep their code on screen, or get on the same Wi-Fi."},
        {4408, "That session has expired."},
        {4409, "The relay refused: refused by the test."},
        {4410, "The host has left the session."},
        {4429, "That session is full."},
        {std::nullopt, "Could not reach 127.0.0.1. Check this device is online — the other phone is not on this network, "
                       "so the session needs the internet."},
    };
    // Each row gets its own relay, so a forced close cannot reach the next row.
    for (const auto& one : cases) {
        Relay relay;
        auto host = relay.host();
        QTcpServer closedPort;
        if (one.closeCode) {
            session_relay::forceClose(relay.service, QStringLiteral("guest"), *one.closeCode);
        } else {
            // The system picks a free port. Closing it again leaves a port number where nobody
            // listens, so the connection is refused quickly instead of timing out.
            ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost));
            const quint16 port = closedPort.serverPort();
            closedPort.close();
            // The host has already registered at the old address, so the join has to read the
            // variable afresh to fail here.
            qputenv("VELTO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        }
        auto joined = relay.join();
        EXPECT_EQ(sentenceOf(joined->error), one.sentence) << one.closeCode.value_or(0);
    }
}

TEST(RelayGuestSession, TheTestRelayRefusesByItsOwnRules) {
    Relay relay;
    auto host = relay.host();
    // A second live host of the same token.
    auto second = watch(RelayHostSession::start(hostToken));
    ASSERT_TRUE(relay.advanceUntil([&] { return second->done; }));
    bool held = false;
    try {
        // The refusal is wrapped in a pairing error, so the code is read from the innermost cause.
        // An exception of another type leaves held false, and the test fails on the check below.
        std::rethrow_exception(PairingException::innermostCause(second->error));
    } catch (const RelayRefusal& refusal) {
        held = refusal.closeCode() == RelayRefusal::tokenHeld;
    } catch (...) {
    }
    EXPECT_TRUE(held);

    std::vector<std::unique_ptr<RelayHostLink>> guests;
    // Eleven guests fill the session and the twelfth is refused. The links are kept in the vector
    // so that the places stay taken.
    for (int n = 0; n < 11; ++n) {
        auto joined = relay.join();
        ASSERT_TRUE(joined->value);
        guests.push_back(std::move(*joined->value));
    }
    EXPECT_EQ(sentenceOf(relay.join()->error), QStringLiteral("That session is full."));
    // Lower-case letters make the code itself unusable, while otherToken below is well formed but
    // has no host yet. The two cases need different sentences.
    EXPECT_EQ(sentenceOf(relay.join(QStringLiteral("lower"))->error),
              QStringLiteral("That code is not one this app can use."));
    EXPECT_EQ(sentenceOf(relay.join(otherToken)->error),
              QStringLiteral("That session is not on the service. Ask the host to keep their code on screen, or get "
                             "on the same Wi-Fi."));

    // The host leaves: its guests hear it at their next poll.
    LinkRecord first(*guests.front());
    auto leaving = watch(host->dispose());
    relay.advance(200ms);
    EXPECT_EQ(first.events, (QStringList{QStringLiteral("error The host has left the session."), QStringLiteral("end")}));

    // A registration not heard from for longer than the idle time has expired.
    session_relay::setPace(relay.service, 40s, 30s);
    // The relay tells this host to poll every 40 s but forgets a registration after 30 s of
    // silence, so the next poll comes too late and is answered with expired.
    auto idle = relay.host(otherToken);
    std::vector<std::optional<int>> lost;
    QObject::connect(idle.get(), &RelayHostSession::lost, [&](std::optional<int> code) { lost.push_back(code); });
    relay.advance(41s, 1s);
    EXPECT_EQ(lost, (std::vector<std::optional<int>>{RelayRefusal::expired}));
}

TEST(RelayHostSession, GuestsOpenCloseAndSendAsTheRelayTellsIt) {
    Relay relay;
    auto host = relay.host();
    const WireMessage hello = WireMessage::bye(QStringLiteral("hi"));
    // One answer carries it all, so the order inside it counts: g1 opens twice, an entry that is
    // no object must be skipped, g9 was never opened, and the data for g1 comes after both of its
    // opens.
    relay.receiveAnswers(Json::array({Json{{"peer", "g1"}, {"event", "open"}}, Json{{"peer", "g1"}, {"event", "open"}},
                                      "not an object", dataFrom("g9", hello), dataFrom("g1", hello),
                                      Json{{"peer", "g2"}, {"event", "open"}}}));
    relay.advance(100ms);
    // Guests come out in the order of their opens: g1, g1 again, then g2.
    std::unique_ptr<PeerLink> first = host->takeGuest();
    std::unique_ptr<PeerLink> second = host->takeGuest();
    std::unique_ptr<PeerLink> other = host->takeGuest();
    ASSERT_TRUE(first && second && other);
    LinkRecord firstRecord(*first), secondRecord(*second), otherRecord(*other);
    // The second open replaced the first in the map: data goes to the second, and the first
    // stays open until its taker closes it. Data for an unknown guest is dropped.
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(firstRecord.events.isEmpty());
    EXPECT_EQ(secondRecord.events, QStringList{QStringLiteral("frame ") + hello.encode()});

    // A frame over the transport's cap ends that guest's link as on the local network.
    const QString huge(int(WebSocketPeerLink::maxIncomingMessage) + 1, u'x');
    relay.receiveAnswers(Json::array({Json{{"peer", "g2"}, {"data", huge.toStdString()}},
                                      Json{{"peer", "g1"}, {"event", "close"}}}));
    relay.advance(100ms);
    EXPECT_EQ(otherRecord.events, (QStringList{QStringLiteral("error ") + WebSocketPeerLink::oversizeSentence,
                                               QStringLiteral("end")}));
    // The close for g1 reaches the link that now holds that name. The replaced link stays open,
    // and so does the host, although one of its guests broke the cap.
    EXPECT_EQ(secondRecord.events.last(), QStringLiteral("end"));
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(host->isOpen());
}

// Opens cost the opener nothing: links that never say hello are bounded, and a hello (the
// first sealed frame) or an end makes room again.
TEST(RelayHostSession, KeepsAtMost32GuestsBeforeTheirHello) {
    Relay relay;
    auto host = relay.host();
    Json opens = Json::array();
    // One open more than there are places, so the last one must be dropped.
    for (int i = 1; i <= 33; ++i) opens.push_back(Json{{"peer", "g" + std::to_string(i)}, {"event", "open"}});
    relay.receiveAnswers(opens);
    relay.advance(100ms);
    std::vector<std::unique_ptr<PeerLink>> guests;
    while (std::unique_ptr<PeerLink> guest = host->takeGuest()) guests.push_back(std::move(guest));
    // Taking a guest does not free its place: these 32 have all been taken, yet the next step
    // still finds only the places freed by a hello or an end.
    ASSERT_EQ(guests.size(), size_t(RelayHostSession::maxBeforeHello));

    // guests[1] is g2. Its end and the sealed frame of g1 free two places, so of the three new
    // opens g40 and g41 fit and g42 does not.
    auto closing = watch(guests[1]->close());
    relay.receiveAnswers(Json::array({dataFrom("g1", WireMessage::sealed(QStringLiteral("hello"))),
                                      Json{{"peer", "g40"}, {"event", "open"}}, Json{{"peer", "g41"}, {"event", "open"}},
                                      Json{{"peer", "g42"}, {"event", "open"}}}));
    relay.advance(100ms);
    int more = 0;
    while (host->takeGuest()) ++more;
    EXPECT_EQ(more, 2);
}

TEST(RelayChannel, AReceiveAnswerThatIsNoObjectCountsAsEmpty) {
    Relay relay;
    auto host = relay.host();
    // The body is valid JSON, but it is a string and not an object. Three polls in a row get it.
    relay.service.injectFault("GET", "/api/relay/:token/receive", ServiceFault::answer(200, Json("not JSON")).times(3));
    relay.advance(200ms);
    EXPECT_TRUE(host->isOpen());
    // A join that still reaches the host shows that its polling went on after the odd answers.
    auto joined = relay.join();
    ASSERT_TRUE(joined->value);
    EXPECT_TRUE(relay.nextGuest(*host));
}

TEST(RelayChannel, SendsGoInOrderAndLeaveSkipsThoseNotStarted) {
    Relay relay;
    auto host = relay.host();
    auto joined = relay.join();
    ASSERT_TRUE(joined->value);
    std::unique_ptr<PeerLink> guest = relay.nextGuest(*host);
    LinkRecord hostSide(*guest);
    RelayHostLink& toHost = **joined->value;
    for (int n = 1; n <= 3; ++n) toHost.send(WireMessage::bye(QString::number(n)));
    relay.advance(300ms);
    // An ASSERT, because the loop below indexes the frames.
    ASSERT_EQ(hostSide.frames.size(), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(hostSide.frames[n - 1].encode(), WireMessage::bye(QString::number(n)).encode());

    // One send held on the wire, two behind it: the leave waits 2 s for them, then goes out.
    session_relay::hold(relay.service, QStringLiteral("send"));
    // Frame 4 is the one held on the wire. Sends go one at a time, which keeps their order, so 5
    // and 6 have to wait for it.
    for (int n = 4; n <= 6; ++n) toHost.send(WireMessage::bye(QString::number(n)));
    relay.advance(50ms);
    // The held send is not in this count, although the service's request log does have it.
    const int sent = session_relay::calls(relay.service, QStringLiteral("send"));
    auto closing = watch(toHost.close());
    // 1900 ms is still inside the 2 s wait, and the next 200 ms bring it to 2100 ms, just past it.
    // The two checks hold the limit from both sides.
    relay.advance(1900ms);
    EXPECT_EQ(session_relay::calls(relay.service, QStringLiteral("leave")), 0);
    relay.advance(200ms);
    EXPECT_EQ(session_relay::calls(relay.service, QStringLiteral("leave")), 1);
    // The service learns in its own time that the held send's connection went with the channel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return relay.service.heldCalls() == 0; }, 5000));
    // Lets go of the calls the service was holding, so a late effect of the held send would show
    // in the checks below.
    relay.service.answerDelayed();
    relay.advance(300ms);
    EXPECT_TRUE(closing->done);
    // The held send went with the channel's client; the two behind it never went out.
    EXPECT_EQ(session_relay::calls(relay.service, QStringLiteral("send")), sent);
    const auto sends = std::count_if(relay.service.requests().cbegin(), relay.service.requests().cend(),
                                     [](const LoggedRequest& call) { return call.path.endsWith(u"/send"); });
    // The log holds one send more than the count above, the held one. If frame 5 or 6 had gone out
    // after the leave, it would show here.
    EXPECT_EQ(sends, sent + 1);
    EXPECT_EQ(hostSide.frames.size(), 3);
}

TEST(RelayEndpoints, MeetSaysWhoStaysHost) {
    Relay relay;
    auto low = relay.host(hostToken);
    auto high = relay.host(otherToken);
    // A request that failed becomes the text "no answer", so it cannot be mistaken for nullopt,
    // which is a valid reply here.
    auto ask = [&](const QString& key, const QString& own, const QString& theirs) {
        auto asked = watch(RelayEndpoints::meet(key, own, theirs));
        EXPECT_TRUE(relay.advanceUntil([&] { return asked->done; }));
        return asked->value ? *asked->value : std::optional<QString>(QStringLiteral("no answer"));
    };
    EXPECT_EQ(ask(low->key(), hostToken, otherToken), RelayEndpoints::stayHost);
    EXPECT_EQ(ask(high->key(), otherToken, hostToken), std::nullopt);
    // The same tokens got stayHost with the right key. A wrong key gets a plain nullopt and no
    // error.
    EXPECT_EQ(ask(QStringLiteral("wrong"), hostToken, otherToken), std::nullopt);
}

}  // namespace
}  // namespace velto
