/*
 * Runs real host and guest sessions over loopback sockets and checks the server's answers, its
 * limits, the life of its links and the sealing on top of them. A guest dials with the host's
 * payload, the host queues the accepted connection, and takeGuest() hands it over as a PeerLink
 * whose frames and end a LinkRecord notes. Both sides live on one event loop, so the tests wait
 * with waitOnEvents, which lets the other side work meanwhile. Time limits are tested with
 * VirtualTime, created before the sessions and moved by hand. SilentListener and SwallowingProxy
 * play peers that stop answering at two different stages.
 */
#include "session_share/src/services/transport/guest_session.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"

#include "link_test_support.h"
#include "session_share/src/models/wire_reader.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::LinkRecord;
using testing_support::sentenceOf;
using testing_support::waitOnEvents;
using testing_support::watch;
using namespace std::chrono_literals;

constexpr auto socketWait = 10s;

// Starting has to be complete as soon as the call returns, since done is checked without waiting.
// A failed start gives null, so each test asserts the host before using it.
std::unique_ptr<HostSession> startHost() {
    auto started = watch(HostSession::start(QStringLiteral("44"), QStringLiteral("Ann"), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(started->done);
    return started->value ? std::move(*started->value) : nullptr;
}

std::unique_ptr<PeerLink> nextGuest(HostSession& host) {
    // takeGuest() gives null when nobody is queued, so the arrival is awaited first; after a
    // time-out the caller gets that null.
    EXPECT_TRUE(waitOnEvents([&] { return host.hasGuest(); }, socketWait));
    return host.takeGuest();
}

std::unique_ptr<WebSocketPeerLink> dial(const SessionPayload& payload) {
    auto dialing = watch(GuestSession::connect(payload));
    EXPECT_TRUE(waitOnEvents([&] { return dialing->done; }, socketWait));
    // The PairingException wraps the reason, so its cause is what gets reported. The link is then
    // null, and the caller has to check it.
    if (dialing->error) {
        try {
            std::rethrow_exception(dialing->error);
        } catch (const PairingException& error) {
            ADD_FAILURE() << sentenceOf(error.cause()).toStdString();
        }
    }
    return dialing->value ? std::move(*dialing->value) : nullptr;
}

// Sends a raw request and gives everything the server answered before it closed.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
    // The socket's own blocking waits would stop the event loop that the host needs to answer, so
    // each step waits on events instead.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitOnEvents([&] { return socket.state() == QAbstractSocket::ConnectedState; }, socketWait));
    socket.write(request);
    QByteArray answer;
    // Ends when the server closes the connection. The wait is not asserted: after a time-out the
    // bytes received so far are returned, and the caller's comparison decides.
    waitOnEvents(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        socketWait);
    // Picks up bytes that came in after the last pass had read.
    return answer + socket.readAll();
}

TEST(HostSession, MintsTheCodeOfItsServer) {
    auto host = startHost();
    ASSERT_TRUE(host);
    const SessionPayload& code = host->payload();
    EXPECT_EQ(code.host, "127.0.0.1");
    // The caller names no port, so the session has to report the one its server listens on.
    EXPECT_GT(code.port, 0);
    EXPECT_EQ(code.hostName, "Ann");
    EXPECT_EQ(code.countryCode, "44");
    EXPECT_EQ(code.publicHost, "");
    EXPECT_FALSE(code.relay);
    EXPECT_FALSE(code.locked);
    EXPECT_EQ(code.hostPin, "");
    EXPECT_EQ(code.sessionKey.size(), 43);
}

TEST(HostSession, AnswersEveryOtherRequestWith403AndAnEmptyBody) {
    auto host = startHost();
    ASSERT_TRUE(host);
    const quint16 port = quint16(host->payload().port);
    // Four ways to be no guest: a plain GET, a POST, an upgrade to something other than a
    // websocket, and a head that never ends. The last one is 24 bytes of text plus maxRequestHead
    // letters, so it passes the limit without the blank line that would finish it.
    for (const QByteArray& request :
         {QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), QByteArray("POST /ws HTTP/1.1\r\nContent-Length: 0\r\n\r\n"),
          QByteArray("GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n"),
          QByteArray("GET / HTTP/1.1\r\nX-Long: ") + QByteArray(HostSession::maxRequestHead, 'a')}) {
        const QByteArray answer = rawExchange(port, request);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 403 Forbidden\r\n")) << answer.left(200).toStdString();
        // Ending on the blank line after the headers shows that no body follows.
        EXPECT_TRUE(answer.endsWith("\r\n\r\n")) << answer.toStdString();
        EXPECT_TRUE(answer.contains("Content-Length: 0\r\n"));
    }
    EXPECT_FALSE(host->hasGuest());
}

// Anyone on the network can open connections: a head that never ends is dropped after 10 s,
// and past 32 unfinished connections the next one is refused.
TEST(HostSession, BoundsConnectionsThatNeverFinishTheirHead) {
    // Has to exist before the host, so that the limit on unfinished heads runs on the time moved
    // below.
    VirtualTime time;
    auto host = startHost();
    ASSERT_TRUE(host);
    const quint16 port = quint16(host->payload().port);
    std::vector<std::unique_ptr<QTcpSocket>> halves;
    for (qsizetype i = 0; i < HostSession::maxUnfinished; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitOnEvents([&] { return socket->state() == QAbstractSocket::ConnectedState; }, socketWait));
        // The empty line that ends a head is left out, so each of these connections stays
        // unfinished.
        socket->write("GET / HTTP/1.1\r\nUpgrade: websocket\r\n");
        ASSERT_TRUE(waitOnEvents([&] { return socket->bytesToWrite() == 0; }, socketWait));
        halves.push_back(std::move(socket));
    }
    // Lets the host take in the last of these connections before the extra one arrives.
    settleEventLoop();
    // With maxUnfinished heads pending, even a request whose head is complete is turned away.
    const QByteArray refused = rawExchange(port, "GET / HTTP/1.1\r\nUpgrade: websocket\r\n\r\n");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 403 Forbidden\r\n")) << refused.toStdString();

    // Tests the limit from both sides: after 9 s all connections still stand, and one second more,
    // 10 s in total, ends them.
    time.advance(9s);
    settleEventLoop();
    for (const auto& socket : halves) EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    time.advance(1s);
    for (const auto& socket : halves)
        EXPECT_TRUE(waitOnEvents([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, socketWait));

    // Room again: a guest gets through.
    std::unique_ptr<WebSocketPeerLink> guest = dial(host->payload());
    EXPECT_TRUE(guest);
    EXPECT_TRUE(nextGuest(*host));
}

TEST(HostSession, AcceptsUpgradesOnAnyPathAndTwoGuestsAtOnce) {
    auto host = startHost();
    ASSERT_TRUE(host);
    int arrived = 0;
    QObject::connect(host.get(), &HostSession::guestArrived, [&] { ++arrived; });

    // One guest dials the code (the path "/"), another opens some other path at the same time.
    auto dialing = watch(GuestSession::connect(host->payload()));
    QWebSocket other;
    // Neither the path nor the token in the query belongs to the code; the upgrade must succeed
    // all the same.
    QUrl url(QStringLiteral("ws://127.0.0.1/some/path?token=x"));
    url.setPort(host->payload().port);
    other.open(url);
    // The ends become ready at different moments, so the wait covers both guests and both arrivals
    // at the host.
    ASSERT_TRUE(waitOnEvents([&] { return dialing->done && other.state() == QAbstractSocket::ConnectedState && arrived == 2; },
                             socketWait));
    ASSERT_FALSE(dialing->error) << sentenceOf(dialing->error).toStdString();
    std::unique_ptr<WebSocketPeerLink> guest = std::move(*dialing->value);

    std::unique_ptr<PeerLink> first = host->takeGuest();
    std::unique_ptr<PeerLink> second = host->takeGuest();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(host->takeGuest());
    // Either guest may have arrived first, so the test does not say which link is whose. One frame
    // on each link, with different ids, proves that the two are not mixed up.
    LinkRecord atFirst(*first);
    LinkRecord atSecond(*second);
    guest->send(WireMessage::leave(QStringLiteral("from dial")));
    other.sendTextMessage(WireMessage::leave(QStringLiteral("from other")).encode());
    ASSERT_TRUE(waitOnEvents([&] { return atFirst.frames.size() + atSecond.frames.size() == 2; }, socketWait));
    ASSERT_EQ(atFirst.frames.size(), 1);
    ASSERT_EQ(atSecond.frames.size(), 1);
    EXPECT_NE(WireReader(atFirst.frames[0]).id(), WireReader(atSecond.frames[0]).id());

    LinkRecord atGuest(*guest);
    first->send(WireMessage::ping());
    second->send(WireMessage::ping());
    ASSERT_TRUE(waitOnEvents([&] { return !atGuest.frames.isEmpty(); }, socketWait));
    EXPECT_EQ(atGuest.frames[0].type, WireType::ping);
}

TEST(HostSession, DropsBinaryMessagesAndTextsThatAreNoFrames) {
    auto host = startHost();
    ASSERT_TRUE(host);
    QWebSocket client;
    QUrl url(QStringLiteral("ws://127.0.0.1/"));
    url.setPort(host->payload().port);
    client.open(url);
    // Waiting for the host's side also runs the client's, but the client may learn of the
    // connection later, so its state is awaited separately.
    std::unique_ptr<PeerLink> link = nextGuest(*host);
    ASSERT_TRUE(waitOnEvents([&] { return client.state() == QAbstractSocket::ConnectedState; }, socketWait));
    ASSERT_TRUE(link);
    LinkRecord record(*link);
    // The binary message holds a valid ping, so only its kind can be the reason to drop it.
    client.sendBinaryMessage(WireMessage::ping().encode().toUtf8());
    client.sendTextMessage(QStringLiteral("not a frame"));
    // The type is compared with its case: "Ping" is no frame, while "ping" would be.
    client.sendTextMessage(QStringLiteral(R"({"t":"Ping"})"));
    // A websocket keeps the order of messages, so once this pong arrives the three before it have
    // been dealt with. The list then holds the pong alone, with no error noted for the others.
    client.sendTextMessage(WireMessage::pong().encode());
    ASSERT_TRUE(waitOnEvents([&] { return !record.events.isEmpty(); }, socketWait));
    EXPECT_EQ(record.events, QStringList({R"(frame {"t":"pong"})"}));
    EXPECT_TRUE(link->isOpen());
}

TEST(HostSession, AMessageAboveTheCapEndsTheLink) {
    auto host = startHost();
    ASSERT_TRUE(host);
    QWebSocket client;
    QUrl url(QStringLiteral("ws://127.0.0.1/"));
    url.setPort(host->payload().port);
    client.open(url);
    std::unique_ptr<PeerLink> link = nextGuest(*host);
    ASSERT_TRUE(waitOnEvents([&] { return client.state() == QAbstractSocket::ConnectedState; }, socketWait));
    ASSERT_TRUE(link);
    LinkRecord record(*link);
    // The text alone is as long as the cap, so the encoded frame around it is certain to exceed
    // it.
    client.sendTextMessage(WireMessage::message(QStringLiteral("p1"), QString(int(WebSocketPeerLink::maxIncomingMessage), QLatin1Char('x')), QString()).encode());
    ASSERT_TRUE(waitOnEvents([&] { return record.ended; }, socketWait));
    // The oversized message must not be handed on, not even in part; the reader gets an error
    // sentence and the end of the link.
    EXPECT_TRUE(record.frames.isEmpty());
    EXPECT_TRUE(record.events.contains(QStringLiteral("error The link was tampered with or broke. Join again.")))
        << record.events.join('\n').toStdString();
    EXPECT_FALSE(link->isOpen());
}

TEST(HostSession, DisposeStopsTheServerOnce) {
    auto host = startHost();
    ASSERT_TRUE(host);
    // A copy, because the code is dialled again after the session is disposed.
    const SessionPayload code = host->payload();
    // A connection still sending its request head when the session goes is dropped.
    QTcpSocket halfway;
    halfway.connectToHost(QHostAddress::LocalHost, quint16(code.port));
    ASSERT_TRUE(waitOnEvents([&] { return halfway.state() == QAbstractSocket::ConnectedState; }, socketWait));
    halfway.write("GET / HTTP/1.1\r\nUpgrade: websocket\r\n");
    settleEventLoop();
    int closed = 0;
    QObject::connect(host.get(), &HostSession::guestsClosed, [&] { ++closed; });
    // The second call comes right after the first and must be done as well, while guestsClosed is
    // emitted once for both.
    auto disposing = watch(host->dispose());
    auto again = watch(host->dispose());
    EXPECT_TRUE(disposing->done && again->done);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(host->isOpen());
    EXPECT_TRUE(waitOnEvents([&] { return halfway.state() == QAbstractSocket::UnconnectedState; }, socketWait));

    // The old code must lead nowhere: the dial fails and no guest is queued.
    auto dialing = watch(GuestSession::connect(code));
    ASSERT_TRUE(waitOnEvents([&] { return dialing->done; }, socketWait));
    EXPECT_TRUE(dialing->error);
    settleEventLoop();
    EXPECT_FALSE(host->hasGuest());
}

TEST(HostSession, LinksHandedOutOutliveTheSession) {
    auto host = startHost();
    ASSERT_TRUE(host);
    std::unique_ptr<WebSocketPeerLink> guest = dial(host->payload());
    ASSERT_TRUE(guest);
    std::unique_ptr<PeerLink> atHost = nextGuest(*host);
    ASSERT_TRUE(atHost);
    auto disposing = watch(host->dispose());
    // The session object is destroyed here, not just stopped, so a link that still leaned on it
    // would fail at the ping below.
    host.reset();
    settleEventLoop();
    LinkRecord record(*atHost);
    guest->send(WireMessage::ping());
    ASSERT_TRUE(waitOnEvents([&] { return !record.events.isEmpty(); }, socketWait));
    EXPECT_EQ(record.events, QStringList({R"(frame {"t":"ping"})"}));
    EXPECT_TRUE(atHost->isOpen());
    // Dropping the link takes its connection with it.
    LinkRecord atGuest(*guest);
    // The link owns its connection, so destroying it is enough for the guest to see the end; no
    // close() is needed.
    atHost.reset();
    EXPECT_TRUE(waitOnEvents([&] { return atGuest.ended; }, socketWait));
}

TEST(HostSession, GuestAndHostSealTheirLinkOverLoopback) {
    auto host = startHost();
    ASSERT_TRUE(host);
    const QString key = host->payload().sessionKey;
    std::unique_ptr<WebSocketPeerLink> guestLink = dial(host->payload());
    ASSERT_TRUE(guestLink);
    // The host's half needs the guest's key to finish, so both halves are started before either is
    // awaited. Each side is given the same session key, which the guest knows from the code.
    auto member = watch(SecurePeerLink::asMember(std::move(guestLink), key));
    std::unique_ptr<PeerLink> hostLink = nextGuest(*host);
    ASSERT_TRUE(hostLink);
    auto hub = watch(SecurePeerLink::asHub(std::move(hostLink), key));
    ASSERT_TRUE(waitOnEvents([&] { return hub->done && member->done; }, socketWait));
    ASSERT_FALSE(hub->error) << sentenceOf(hub->error).toStdString();
    ASSERT_FALSE(member->error) << sentenceOf(member->error).toStdString();
    // value holds a unique_ptr to the link: the first star opens the holder, the second the
    // pointer.
    LinkRecord atHub(**hub->value);
    LinkRecord atMember(**member->value);
    (*member->value)->send(WireMessage::hello(host->payload().token, QStringLiteral("Bo"), true, true));
    (*hub->value)->send(WireMessage::welcome(QStringLiteral("p1"), QStringLiteral("Ann"), false, false, {}));
    // One frame in each direction, and its fields are read back below, so what was sealed on one
    // side opens unchanged on the other.
    ASSERT_TRUE(waitOnEvents([&] { return atHub.frames.size() == 1 && atMember.frames.size() == 1; }, socketWait));
    EXPECT_EQ(WireReader(atHub.frames[0]).token(), host->payload().token);
    EXPECT_EQ(WireReader(atMember.frames[0]).id(), "p1");

    auto closing = watch((*member->value)->close());
    ASSERT_TRUE(waitOnEvents([&] { return closing->done && atHub.ended; }, socketWait));
    // A close by the member reaches the host as a plain end and not as an error.
    EXPECT_EQ(atHub.events.last(), "end");
}

TEST(HostSession, AGuestThatLeavesBeforeItsKeyEndsTheHandshake) {
    auto host = startHost();
    ASSERT_TRUE(host);
    std::unique_ptr<WebSocketPeerLink> guestLink = dial(host->payload());
    ASSERT_TRUE(guestLink);
    std::unique_ptr<PeerLink> hostLink = nextGuest(*host);
    ASSERT_TRUE(hostLink);
    auto hub = watch(SecurePeerLink::asHub(std::move(hostLink), host->payload().sessionKey));
    // The guest goes before it has started its half of the handshake. The host's half then has to
    // end with a sentence of its own instead of waiting on.
    guestLink.reset();
    ASSERT_TRUE(waitOnEvents([&] { return hub->done; }, socketWait));
    EXPECT_EQ(sentenceOf(hub->error), "The other device disconnected.");
}

TEST(GuestSession, ADialThatFailsNamesTheHost) {
    // Listening for a moment and closing again gives a port number on which nobody answers. The
    // port has to be read before close(), as a server that does not listen reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    SessionPayload code;
    code.host = QStringLiteral("127.0.0.1");
    code.port = closed.serverPort();
    code.hostName = QStringLiteral("Ann");
    closed.close();
    auto dialing = watch(GuestSession::connect(code));
    ASSERT_TRUE(waitOnEvents([&] { return dialing->done; }, socketWait));
    EXPECT_EQ(sentenceOf(dialing->error),
              "Could not reach Ann at 127.0.0.1. Make sure both devices are on the same Wi-Fi network, and that the "
              "network allows devices to talk to each other.");
    // The sentence is for the user; the technical reason has to stay reachable through cause().
    try {
        std::rethrow_exception(dialing->error);
    } catch (const PairingException& error) {
        EXPECT_TRUE(error.cause());
    }

    // Test runs never dial out of the machine.
    code.host = QStringLiteral("192.0.2.1");
    auto outside = watch(GuestSession::connect(code));
    // Checked without waiting on events: the refusal is there as soon as connect() returns.
    ASSERT_TRUE(outside->done);
    EXPECT_TRUE(sentenceOf(outside->error).startsWith(QStringLiteral("Could not reach Ann at 192.0.2.1.")));
}

// A listener that takes connections and never answers.
struct SilentListener {
    QTcpServer server;
    int connections = 0;

    SilentListener() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied. The
            // sockets belong to the server and stay open until it goes, so the guest sees silence
            // and no disconnect.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                (void)socket;
                ++connections;
            }
        });
    }

    // Holds just what a dial and its error sentence use; the guest never gets far enough to need a
    // key or token.
    SessionPayload code() {
        SessionPayload payload;
        payload.host = QStringLiteral("127.0.0.1");
        payload.port = server.serverPort();
        payload.hostName = QStringLiteral("Ann");
        return payload;
    }
};

// Passes one connection's bytes through to a real host until told to swallow what the guest
// sends, as a host that stopped answering would.
struct SwallowingProxy {
    QTcpServer server;
    QTcpSocket toHost;
    // Holds one guest only: a second connection would replace the first.
    QTcpSocket* fromGuest = nullptr;
    bool swallow = false;

    explicit SwallowingProxy(quint16 hostPort) {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this, hostPort] {
            fromGuest = server.nextPendingConnection();
            // Connecting starts before any bytes are passed on, because a QTcpSocket holds back
            // what is written while it connects but refuses it when unconnected.
            toHost.connectToHost(QHostAddress::LocalHost, hostPort);
            QObject::connect(fromGuest, &QTcpSocket::readyRead, [this] {
                // The bytes are read even while swallowing, so the guest's connection stays
                // healthy and only the answer fails to come. The way from host to guest stays open
                // throughout.
                const QByteArray bytes = fromGuest->readAll();
                if (!swallow) toHost.write(bytes);
            });
            QObject::connect(&toHost, &QTcpSocket::readyRead, [this] { fromGuest->write(toHost.readAll()); });
        });
    }
};

TEST(GuestSession, ADialThatNeverCompletesTheUpgradeFailsAfterTheTimeOut) {
    VirtualTime time;
    SilentListener listener;
    auto dialing = watch(GuestSession::connect(listener.code()));
    // The connection itself is up by now, so what runs out below is the wait for the upgrade.
    ASSERT_TRUE(waitOnEvents([&] { return listener.connections > 0; }, socketWait));
    settleEventLoop();
    // One millisecond before the limit the dial must still be running, and the next one ends it.
    // done is checked straight after advance(), with no wait on events.
    time.advance(GuestSession::defaultTimeout - 1ms);
    EXPECT_FALSE(dialing->done);
    time.advance(1ms);
    ASSERT_TRUE(dialing->done);
    EXPECT_TRUE(sentenceOf(dialing->error).startsWith(QStringLiteral("Could not reach Ann at 127.0.0.1. ")));
    try {
        std::rethrow_exception(dialing->error);
    } catch (const PairingException& error) {
        // The user reads the same kind of sentence as for a closed port; only the cause tells that
        // it was a time-out.
        EXPECT_THROW(std::rethrow_exception(error.cause()), TimeoutException);
    }
}

TEST(WebSocketPeerLink, CloseEndsWithinTwoSecondsWhenThePeerStopsAnswering) {
    VirtualTime time;
    auto host = startHost();
    ASSERT_TRUE(host);
    SwallowingProxy proxy(quint16(host->payload().port));
    SessionPayload code = host->payload();
    // Only the port changes, so the guest dials the host's own code but goes through the proxy.
    code.port = proxy.server.serverPort();
    std::unique_ptr<WebSocketPeerLink> link = dial(code);
    ASSERT_TRUE(link);
    LinkRecord record(*link);
    // Set after the dial, as the upgrade needs the guest's bytes to reach the host. From here on
    // the host does not hear that the guest is closing and cannot answer it.
    proxy.swallow = true;
    auto closing = watch(link->close());
    // The link counts as closed from the call on, before the peer has answered or any time has
    // passed.
    EXPECT_FALSE(link->isOpen());
    // With no answer from the peer, closeWait alone has to finish the close and report the end to
    // the record.
    time.advance(WebSocketPeerLink::closeWait);
    EXPECT_TRUE(closing->done);
    EXPECT_TRUE(record.ended);
    // Sending on a closed link must do no harm, and a second close() has to be done at once
    // without a new wait.
    link->send(WireMessage::ping());
    auto again = watch(link->close());
    EXPECT_TRUE(again->done);
}

}  // namespace
}  // namespace velto
