// Route probes between devices on fake connections, with routes stored in the local test
// service: who is probed and answered, what is stored, and testing again after the network
// changed.
#include "api_client/src/shared_http.h"
#include "call_test_support.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "test_service.h"
#include "tests/support/fake_peer_connection.h"
#include "tests/support/wait_for_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QSet>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

using test::ada;
using test::bea;
constexpr qint64 cyd = 33;

// A connection statistics report whose selected pair runs from a host candidate to a
// server-reflexive one.
RtcStatsReport srflxPair() {
    // The three entries are joined by their ids: the pair names "L" and "R". With a host candidate
    // on this side, the far side's kind names the technique, so this report reads as "srflx-udp".
    return RtcStatsReport({Json::parse(R"({"id": "P", "type": "candidate-pair", "selected": true,
                                          "localCandidateId": "L", "remoteCandidateId": "R"})"),
                           Json::parse(R"({"id": "L", "type": "local-candidate", "candidateType": "host", "protocol": "UDP"})"),
                           Json::parse(R"({"id": "R", "type": "remote-candidate", "candidateType": "srflx"})")});
}

// Each device acts as the host of its own CallProbe. What a probe sends goes through deliver(),
// which logs it and hands it to the receiver's devices, while routes travel by HTTP to the local
// service. The tests therefore see both the signals and what was stored, and can change a device's
// answers between probes.
class CallProbeTest : public ::testing::Test {
protected:
    struct Sent {
        qint64 from = 0;
        qint64 to = 0;
        QString type;
        QString id;
    };
    struct Device : CallProbeHost {
        Device(CallProbeTest& owner, qint64 userId, QString token) : owner(owner), userId(userId), deviceToken(std::move(token)) {}

        QString token() const override { return deviceToken; }
        qint64 account() const override { return accountId; }
        bool isFriend(qint64 member) const override { return friends.contains(member); }
        bool isBlocked(qint64 member) const override { return blocked.contains(member); }
        bool hidesFrom(qint64 member) const override { return hiddenFrom.contains(member); }
        bool presentNow(qint64 member) const override { return present.contains(member); }
        // Always true, so a refusal in these tests comes from one of the other conditions.
        bool callAllows(qint64) const override { return true; }
        // Only counted, as is routerAgain(), so that the network change test can tell when each
        // was asked for.
        QCoro::Task<> routerCheck() override {
            ++routerChecks;
            co_return;
        }
        void routerAgain() override { ++routerDue; }
        // The LAN addresses go into one text field, one address to a line.
        QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
            return owner.deliver(userId, to, Json{{"type", type.toStdString()}, {"id", id.toStdString()}, {"from", userId},
                                                 {"sdp", sdp.toStdString()}, {"lan", lan.join(u'\n').toStdString()}});
        }
        QCoro::Task<> fetch() override { co_return; }
        // Every connection gets the same statistics, so that one that comes up has a technique to
        // report. The cast relies on the fake network making connections of the fake type.
        std::shared_ptr<RtcPeerConnection> connection() override {
            auto connection = rtc.createPeerConnection(RtcConfiguration{});
            std::static_pointer_cast<test::FakeRtcConnection>(connection)->stats = srflxPair();
            return connection;
        }

        CallProbeTest& owner;
        qint64 userId = 0;
        QString deviceToken;
        test::FakeRtcNetwork rtc;
        QSet<qint64> friends;
        QSet<qint64> blocked;
        QSet<qint64> hiddenFrom;
        QSet<qint64> present;
        // Read through the function given to the probe in add(), so assigning a new list here is
        // how a test changes the network.
        std::vector<NetworkWatch::Interface> interfaces{{"eth0", {"192.168.1.5"}}};
        qint64 accountId = 0;
        int routerChecks = 0;
        int routerDue = 0;
        // Declared last and so destroyed first, while the host's sets and connections that it asks
        // for are still there.
        std::unique_ptr<CallProbe> probe;
    };

    void SetUp() override { ASSERT_TRUE(service.start()); }
    // Waits for outstanding calls before the fixture's members, the service among them, are
    // destroyed.
    void TearDown() override { testing::waitForCalls(); }

    // A device of `userId`; the members are all friends and online unless a test says otherwise.
    Device& add(qint64 userId, const QString& token) {
        service.devices().add(ServiceDevice{token, userId, token});
        auto device = std::make_unique<Device>(*this, userId, token);
        // The vector holds pointers, so adding devices moves the pointers and not the devices.
        // This pointer and the returned reference stay valid as it grows.
        Device* d = device.get();
        d->accountId = userId;
        // Everyone but the member: for Ada, 11, that leaves 22 and 33 as friends who are present.
        d->friends = d->present = QSet<qint64>({ada, bea, cyd}) - QSet<qint64>({userId});
        d->probe = std::make_unique<CallProbe>(*d, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s),
                                               [d] { return d->interfaces; });
        devices.push_back(std::move(device));
        return *d;
    }

    // Every device of the receiver hears the signal 10 ms later.
    QCoro::Task<> deliver(qint64 from, qint64 to, Json signal) {
        // Logged when sent, so a signal to a member without a device is counted as well.
        sent.push_back(Sent{from, to, json::text(signal, "type"), json::text(signal, "id")});
        // The timer is stored in the fixture so that it outlives this coroutine, which ends at
        // once. The receivers are looked up when it fires, so a device added in the meantime hears
        // the signal too, and with no device it is dropped silently.
        Timer& later = deliveries.emplace_back(Timer::singleShot(10ms, [this, to, signal] {
            for (const auto& device : devices)
                if (device->userId == to) device->probe->heard(signal);
        }));
        (void)later;
        co_return;
    }

    // Starts a probe and advances 12 s in steps of 50 ms, 240 steps, letting the real HTTP calls
    // finish along the way. That is long enough for a probe nobody answers to give up, so the wait
    // at the end has a result to collect. An empty result means nothing was learnt, which differs
    // from the server route.
    std::optional<CallRoute> probe(Device& from, qint64 member, bool duringCall = false) {
        auto probing = from.probe->probe(member, duringCall);
        testing::advanceOverCalls(time, 12s, 50ms);
        return waitForTask(std::move(probing));
    }
    int sentOf(const QString& type) const {
        return int(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.type == type; }));
    }
    // The bodies of the stored routes in the order they were sent. Each is taken to be valid JSON,
    // as the parse result is used unchecked.
    QList<Json> savedRoutes() const {
        QList<Json> bodies;
        for (const LoggedRequest& request : service.requestsTo("PUT", CallProbe::routePath)) bodies.append(*json::parse(request.body));
        return bodies;
    }

    // The clock comes first so that everything after it is built on virtual time. The pending
    // deliveries come last and are destroyed first, before the devices their timers would reach.
    VirtualTime time;
    TestService service;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<Sent> sent;
    std::list<Timer> deliveries;
};

TEST_F(CallProbeTest, AProbeThatConnectsStoresADirectRouteThatTheMembersOtherDeviceReads) {
    Device& a = add(ada, "tok-ada");
    Device& b = add(bea, "tok-bea");
    std::vector<bool> checking;
    // Records at each change whether a test of Bea is under way, so the first entry shows the
    // start and the last one the end.
    QObject::connect(a.probe.get(), &CallProbe::changed, [&] { checking.push_back(a.probe->checking(bea)); });

    EXPECT_EQ(probe(a, bea), CallRoute::direct);
    EXPECT_EQ(sentOf("probe"), 1);
    EXPECT_EQ(sentOf("probe-answer"), 1);
    ASSERT_TRUE(a.probe->entryOf(bea));
    EXPECT_EQ(a.probe->entryOf(bea)->technique, "srflx-udp");
    EXPECT_EQ(b.probe->routeOf(ada), CallRoute::direct);  // the answering side keeps what it saw
    EXPECT_TRUE(checking.front());
    EXPECT_FALSE(checking.back());
    EXPECT_TRUE(a.rtc.connections.at(0)->closed);
    EXPECT_TRUE(b.rtc.connections.at(0)->closed);
    ASSERT_EQ(savedRoutes().size(), 1);  // only the prober stores it
    EXPECT_EQ(json::dump(savedRoutes()[0]), R"({"userId":22,"direct":true,"technique":"srflx-udp"})");

    EXPECT_EQ(probe(a, bea), std::nullopt);  // known for ten minutes: no second test
    EXPECT_EQ(sentOf("probe"), 1);

    // A new device of Ada's has nothing cached, so its answer has to come from the service.
    Device& phone = add(ada, "tok-ada-phone");
    EXPECT_EQ(waitForTask(phone.probe->lookup(bea)), CallRoute::direct);
    EXPECT_EQ(phone.probe->entryOf(bea)->technique, "srflx-udp");
}

TEST_F(CallProbeTest, OnlyFriendsWhoAreNotBlockedAndSeeTheMemberOnlineAreProbedOrAnswered) {
    Device& a = add(ada, "tok-ada");
    Device& b = add(bea, "tok-bea");
    // Each entry breaks exactly one condition on the prober's side.
    const std::vector<std::pair<const char*, std::function<void()>>> refusals = {
        {"not a friend", [&] { a.friends.remove(bea); }},
        {"blocked", [&] { a.blocked.insert(bea); }},
        {"appears offline to them", [&] { a.hiddenFrom.insert(bea); }},
        {"they are not online", [&] { a.present.remove(bea); }},
        {"signed out", [&] { a.accountId = 0; }},
    };
    for (const auto& [why, change] : refusals) {
        // The sets are copied before the change and put back after it, so that each round fails
        // for its own reason only.
        const auto friends = a.friends, blocked = a.blocked, hidden = a.hiddenFrom, present = a.present;
        change();
        EXPECT_EQ(probe(a, bea), std::nullopt) << why;
        a.friends = friends, a.blocked = blocked, a.hiddenFrom = hidden, a.present = present, a.accountId = ada;
    }
    // A refusal comes before any work: no signal was sent, and no connection was even made.
    EXPECT_EQ(sent.size(), 0u);
    EXPECT_TRUE(a.rtc.connections.empty());

    // The answering side asks the same of the prober, whatever the prober believes.
    const std::vector<std::pair<const char*, std::function<void()>>> unanswered = {
        {"not a friend", [&] { b.friends.remove(ada); }},
        {"blocked", [&] { b.blocked.insert(ada); }},
        {"appears offline to them", [&] { b.hiddenFrom.insert(ada); }},
    };
    for (const auto& [why, change] : unanswered) {
        const auto friends = b.friends, blocked = b.blocked, hidden = b.hiddenFrom;
        change();
        // Clears what the round before left about Bea, so that every round sends a probe of its
        // own: three rounds, three probes.
        a.probe->forget(bea);
        EXPECT_EQ(probe(a, bea), std::nullopt) << why;  // nobody answered: nothing is known
        b.friends = friends, b.blocked = blocked, b.hiddenFrom = hidden;
    }
    EXPECT_EQ(sentOf("probe"), 3);
    EXPECT_EQ(sentOf("probe-answer"), 0);
    EXPECT_TRUE(b.rtc.connections.empty());
    EXPECT_TRUE(savedRoutes().isEmpty());
}

TEST_F(CallProbeTest, TwoProbesFromOneSenderAtOnceGetOneAnswer) {
    Device& b = add(bea, "tok-bea");
    auto theirs = test::FakeRtcNetwork().createPeerConnection(RtcConfiguration{});
    const RtcSessionDescription offer = waitForTask(theirs->createOffer({}));
    // Both offers are heard before any time passes, so the second arrives while the first is still
    // being dealt with.
    for (const char* id : {"p1", "p2"})
        b.probe->heard(Json{{"type", "probe"}, {"id", id}, {"from", ada}, {"sdp", offer.sdp.toStdString()}});
    testing::advanceOverCalls(time, 12s, 50ms);
    EXPECT_EQ(sentOf("probe-answer"), 1);
    EXPECT_EQ(b.rtc.connections.size(), 1u);
    EXPECT_TRUE(savedRoutes().isEmpty());  // the answering side stores nothing with the service
}

TEST_F(CallProbeTest, AConnectionThatNeverComesUpStoresTheServerRoute) {
    Device& a = add(ada, "tok-ada");
    Device& b = add(bea, "tok-bea");
    // The probe is still answered, but neither side connects. That counts as a finding and is
    // stored as the server route, unlike a probe without an answer, which stores nothing.
    a.rtc.autoConnect = false;
    b.rtc.autoConnect = false;
    EXPECT_EQ(probe(a, bea), CallRoute::server);
    EXPECT_TRUE(a.probe->entryOf(bea)->technique.isEmpty());
    ASSERT_EQ(savedRoutes().size(), 1);
    EXPECT_EQ(json::dump(savedRoutes()[0]), R"({"userId":22,"direct":false,"technique":""})");
}

TEST_F(CallProbeTest, AnAnswerFromAnotherMemberOrForNoProbeIsIgnoredAndNothingIsStored) {
    Device& a = add(ada, "tok-ada");  // Bea has no device that answers
    DebugLineCapture lines;
    // Started by hand rather than through the helper, because its id is needed while it is still
    // waiting.
    auto probing = a.probe->probe(bea);
    testing::advanceOverCalls(time, 100ms, 10ms);
    ASSERT_EQ(sentOf("probe"), 1);
    const QString id = sent.at(0).id;
    EXPECT_TRUE(id.startsWith(u'p'));
    // The first answer has the right id but comes from Cyd; the second comes from Bea but names an
    // unknown probe. Neither may end the waiting probe, which runs out and leaves nothing known.
    a.probe->heard(Json{{"type", "probe-answer"}, {"id", id.toStdString()}, {"from", cyd}, {"sdp", "v=0"}});
    a.probe->heard(Json{{"type", "probe-answer"}, {"id", "p-unknown"}, {"from", bea}, {"sdp", "v=0"}});
    testing::advanceOverCalls(time, 12s, 50ms);
    EXPECT_EQ(waitForTask(std::move(probing)), std::nullopt);
    EXPECT_TRUE(lines.contains("call probe answer: " + id + " came from another member"));
    EXPECT_TRUE(lines.contains("call probe answer: no probe p-unknown waits here"));
    EXPECT_FALSE(a.probe->entryOf(bea));
    EXPECT_TRUE(savedRoutes().isEmpty());
    EXPECT_TRUE(a.rtc.connections.at(0)->closed);
}

TEST_F(CallProbeTest, StoredRoutesAreTakenByTheirSourceAndAge) {
    Device& a = add(ada, "tok-ada");
    // Puts a route straight into the service's store under the key "11>22", with the two members
    // left out of the record itself. "direct" is taken as Json so that a value of the wrong type
    // can be stored as well.
    const auto store = [&](const char* source, Timestamp testedAt, Json direct = true) {
        Json record{{"member", ada}, {"peer", bea}, {"direct", direct}, {"source", source}, {"technique", "host-udp"},
                    {"testedAt", testedAt.toUtc().toString(Qt::ISODateWithMs).toStdString()}};
        service.store("routes")[std::to_string(ada) + ">" + std::to_string(bea)] = [&] {
            record.erase("member");
            record.erase("peer");
            return record;
        }();
    };
    const Timestamp now = Clock::nowUtc();
    // A route found by a probe is taken for an hour: at 3599 s it still counts, at 3601 s it no
    // longer does.
    store("probe", now.plusSeconds(-3599));
    EXPECT_EQ(waitForTask(a.probe->lookup(bea)), CallRoute::direct);
    store("probe", now.plusSeconds(-3601));
    EXPECT_EQ(waitForTask(a.probe->lookup(bea)), std::nullopt);
    for (const char* trusted : {"pair", "routers"}) {
        // Thirty days old and still taken: the one hour limit does not hold for these two sources.
        store(trusted, now.plusSeconds(-86400 * 30));
        EXPECT_EQ(waitForTask(a.probe->lookup(bea)), CallRoute::direct) << trusted;
    }
    a.probe->networkChanged();
    // One second old is well within the hour, so only the network change can be the reason it is
    // refused.
    store("probe", now.plusSeconds(-1));
    EXPECT_EQ(waitForTask(a.probe->lookup(bea)), std::nullopt);  // tested before the network changed
    store("pair", now);
    ASSERT_EQ(waitForTask(a.probe->lookup(bea)), CallRoute::direct);
    store("probe", now, Json("yes"));
    EXPECT_EQ(waitForTask(a.probe->lookup(bea)), std::nullopt);
    EXPECT_FALSE(a.probe->entryOf(bea));  // an unreadable route drops the cached one
}

TEST_F(CallProbeTest, ANetworkChangeTestsRecentMembersAgainOneAtATime) {
    Device& a = add(ada, "tok-ada");
    add(bea, "tok-bea");
    add(cyd, "tok-cyd");
    ASSERT_EQ(probe(a, bea), CallRoute::direct);
    ASSERT_EQ(probe(a, cyd), CallRoute::direct);
    // Watching starts only after both probes, and the 16 s that follow take in its first listing,
    // which has to leave the two known routes alone.
    a.probe->watch().start([&] { a.probe->networkChanged(); });
    testing::advanceOverCalls(time, 16s, 1s);
    EXPECT_EQ(sentOf("probe"), 2);  // the first listing is no change
    EXPECT_EQ(a.routerChecks, 2);     // before each probe

    // The highest number of members under test at once. Each flag adds 0 or 1, so two tests
    // overlapping would give 2.
    int most = 0;
    QObject::connect(a.probe.get(), &CallProbe::changed, [&] {
        most = std::max(most, int(a.probe->checking(bea)) + int(a.probe->checking(cyd)));
    });
    // The service dates what it stores by the real clock, ahead of the virtual one: its routes
    // would pass for tests made after the change.
    service.store("routes") = Json::object();
    a.interfaces = {{"wlan0", {"10.1.2.3"}}};
    // Long enough for the next listing to notice the new interface. The routes are already gone,
    // while the new tests finish only in the 5 s after this.
    testing::advanceOverCalls(time, 15s, 1s);
    EXPECT_FALSE(a.probe->routeOf(bea));  // emptied at once
    EXPECT_EQ(a.routerDue, 1);
    testing::advanceOverCalls(time, 5s, 50ms);
    // The two first probes and one more for each of the two members.
    EXPECT_EQ(sentOf("probe"), 4);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(a.probe->routeOf(bea), CallRoute::direct);
    EXPECT_EQ(a.probe->routeOf(cyd), CallRoute::direct);
    // Two from the first probes, one after the change and two from the probes made again.
    EXPECT_EQ(a.routerChecks, 5);  // 2 s after the change, and before each probe again
}

TEST_F(CallProbeTest, TestingAgainStopsWhenTheAccountChanges) {
    Device& a = add(ada, "tok-ada");
    add(bea, "tok-bea");
    ASSERT_EQ(probe(a, bea), CallRoute::direct);
    a.probe->networkChanged();
    // The switch comes after the tests were scheduled but before time moves, so they have to check
    // the account when they run. The count stays at the one probe Ada made herself.
    a.accountId = cyd;  // another member signed in on this device
    testing::advanceOverCalls(time, 5s, 50ms);
    EXPECT_EQ(sentOf("probe"), 1);
}

// The top bar warms the route at every rebuild while the member types; a friend shown online
// whose device never answers is probed once per minute from there, not at each rebuild.
TEST_F(CallProbeTest, TheTopBarLeavesASilentFriendBeForAMinute) {
    Device& a = add(ada, "tok-ada");  // Bea's device is not there to answer
    // Stands for a member typing, with the bar rebuilt every 2 s: 60 s make 30 calls, of which
    // only the first may send a probe.
    const auto typeFor = [&](std::chrono::seconds span) {
        for (auto spent = 0s; spent < span; spent += 2s) {
            a.probe->warmFromBar(bea);
            testing::advanceOverCalls(time, 2s, 50ms);
        }
    };
    typeFor(60s);
    EXPECT_EQ(sentOf("probe"), 1);
    // Seven more calls. The minute counts from when the first probe gave up, not from when it was
    // sent, so the hold ends somewhere within this span.
    typeFor(14s);  // the hold ends a minute after the first probe went unanswered
    EXPECT_EQ(sentOf("probe"), 2);
    // Lets the second probe run out as well, which starts a new hold for the checks below.
    testing::advanceOverCalls(time, 12s, 50ms);

    // Held from the bar, but not from the member's page nor during a call.
    a.probe->warmFromBar(bea);
    testing::advanceOverCalls(time, 100ms, 50ms);
    EXPECT_EQ(sentOf("probe"), 2);
    // The call flag gets past the hold that has just kept the bar from probing.
    EXPECT_EQ(probe(a, bea, true), std::nullopt);
    EXPECT_EQ(sentOf("probe"), 3);
    a.probe->warm(bea);
    testing::advanceOverCalls(time, 12s, 50ms);
    EXPECT_EQ(sentOf("probe"), 4);

    // A network change ends the hold.
    a.probe->networkChanged();
    a.probe->warmFromBar(bea);
    // A short step is enough, as only the sending is checked and not the outcome.
    testing::advanceOverCalls(time, 100ms, 50ms);
    EXPECT_EQ(sentOf("probe"), 5);
}

TEST(CallProbeTechnique, SelectedPairOfTheStatistics) {
    // Fills in the ids and the type that every pair shares, so each case states only how its pair
    // is marked as chosen and what the two candidates are.
    const auto pairOf = [](Json pair, const char* local, const char* remote) {
        pair["id"] = "P";
        pair["type"] = "candidate-pair";
        pair["localCandidateId"] = "L";
        pair["remoteCandidateId"] = "R";
        return RtcStatsReport({pair, Json::parse(local), Json::parse(remote)});
    };
    const char* relayTcp = R"({"id": "L", "candidateType": "relay", "protocol": "TCP"})";
    const char* host = R"({"id": "L", "candidateType": "host"})";
    const char* theirHost = R"({"id": "R", "candidateType": "host"})";
    const char* theirPrflx = R"({"id": "R", "candidateType": "prflx"})";
    // A relay on this side names the technique, though the far side is a host. The protocol comes
    // out in small letters.
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"selected", true}}, relayTcp, theirHost)), "relay-tcp");
    // The relayed address is UDP; the relay was reached over TCP.
    const char* relayedOverTcp = R"({"id": "L", "candidateType": "relay", "protocol": "udp", "relayProtocol": "tcp"})";
    // Where both protocols are given, relayProtocol wins over protocol.
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"selected", true}}, relayedOverTcp, theirHost)), "relay-tcp");
    // Neither candidate names a protocol, and the result falls back to udp.
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"selected", true}}, host, theirHost)), "host-udp");
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"selected", true}}, host, theirPrflx)), "prflx-udp");
    // A pair without the selected mark is taken when it is nominated and has succeeded. One still
    // in progress, as in the next check, gives an empty technique.
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"nominated", true}, {"state", "succeeded"}}, host, theirHost)), "host-udp");
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"nominated", true}, {"state", "in-progress"}}, host, theirHost)), "");
    // The space, the angle brackets and the slash are dropped and the result is cut at 32
    // characters, which here takes off the end of the kind and the protocol with it.
    EXPECT_EQ(CallProbe::techniqueOf(pairOf(Json{{"selected", true}},
                                            R"({"id": "L", "candidateType": "host <x>/very-long-name-of-a-kind-nobody-knows"})",
                                            theirHost)),
              "hostxvery-long-name-of-a-kind-no");
}

}  // namespace
}  // namespace velto
