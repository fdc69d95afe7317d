// Live links between two devices on the fake peer connection layer and the virtual clock, and
// once over real webrtcbin connections on 127.0.0.1: Bea views Ada's live location, Ada's device
// serves it; the direct signals go across as the probe relay would carry them.
#include "call_test_support.h"
#include "direct_links/live_links_devices.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using namespace live_links_test;

class LiveLinksTest : public ::testing::Test {
protected:
    LiveLinksTest() {
        time.advance(0ms);
        sampleChats(viewer, sharer);
        link(viewer, sharer);
        link(sharer, viewer);
    }
    void link(Device& from, Device& to) {
        from.deliver = [this, &to](const Json& probe, qint64 toUserId) {
            if (toUserId != to.me) return;
            deliveries.push_back(Timer::singleShot(10ms, [&to, probe] { to.links->heard(probe); }));
        };
    }
    void advance(std::chrono::milliseconds span) {
        for (auto spent = 0ms; spent < span; spent += 10ms) time.advance(10ms);
    }
    const ChatLocation& shownPlace() { return *viewer.line("u11", "ada-live").location; }
    void probe(const Json& live) {
        sharer.links->heard(live);
        advance(100ms);
    }

    VirtualTime time;
    Device viewer{bea};
    Device sharer{ada};
    std::vector<Timer> deliveries;
};

TEST_F(LiveLinksTest, TheViewerGetsFixesOverTheLinkAndTheLineFollows) {
    viewer.shown = {"u11"};
    viewer.links->review();
    ASSERT_TRUE(viewer.links->viewing(shared));
    advance(2s);
    // The "live" probe carries the line's server id in its id.
    ASSERT_FALSE(viewer.sent.empty());
    EXPECT_EQ(viewer.sent.front().type, "live");
    EXPECT_EQ(viewer.sent.front().to, ada);
    EXPECT_TRUE(viewer.sent.front().id.startsWith("l500-")) << viewer.sent.front().id.toStdString();
    EXPECT_EQ(sharer.links->servingCount(), 1);
    EXPECT_TRUE(viewer.links->fed(shared));
    EXPECT_DOUBLE_EQ(shownPlace().latitude, 52.5);
    EXPECT_DOUBLE_EQ(shownPlace().longitude, 13.4);
    EXPECT_EQ(shownPlace().accuracy, 8);
    EXPECT_EQ(shownPlace().speed, 1.25);
    EXPECT_FALSE(shownPlace().avgSpeed);
    EXPECT_TRUE(shownPlace().live);
    EXPECT_EQ(viewer.kept, 0);  // fixes over the link are not written to the store one by one
    ASSERT_FALSE(sharer.linkedCalls.empty());
    EXPECT_EQ(sharer.linkedCalls.front(), (std::pair<qint64, bool>{shared, true}));

    // A newer fix, an hour and more old by its age: taken as an hour old.
    sharer.now->fix.latitude = 52.6;
    sharer.now->fix.at = Clock::nowUtc().plusMillis(-7'200'000);
    advance(1500ms);
    EXPECT_DOUBLE_EQ(shownPlace().latitude, 52.6);
    ASSERT_TRUE(shownPlace().updatedAt);
    EXPECT_NEAR(double(Clock::nowUtc().millis() - shownPlace().updatedAt->millis()), 3'600'000.0, 1500.0);

    // The member stops sharing: the sharer says bye, the viewer closes, stores the last fix and
    // may try again after 5 s.
    sharer.sharing = false;
    sharer.links->sharesChanged();
    advance(500ms);
    EXPECT_EQ(sharer.links->servingCount(), 0);
    EXPECT_EQ(sharer.linkedCalls.back(), (std::pair<qint64, bool>{shared, false}));
    EXPECT_FALSE(viewer.links->viewing(shared));
    EXPECT_EQ(viewer.kept, 1);
    ASSERT_TRUE(viewer.links->retryAt(shared));
    EXPECT_LE(viewer.links->retryAt(shared)->millis() - Clock::nowUtc().millis(), 5000);
}

// The sealed proofs of both sides cross first; a side without one gets no fix and ends the link.
TEST_F(LiveLinksTest, NoFixCrossesBeforeBothProofsAndASilentPeerEndsTheLink) {
    viewer.shown = {"u11"};
    viewer.links->review();
    advance(2s);
    ASSERT_TRUE(viewer.links->fed(shared));
    // What the channels of the connections made from the `from`-th on sent, by kind.
    const auto kinds = [](test::FakeRtcNetwork& rtc, size_t from = 0) {
        QStringList seen;
        for (size_t i = from; i < rtc.connections.size(); ++i)
            for (const auto& channel : rtc.connections[i]->channels)
                for (const QString& text : channel->sent) seen.append(json::text(json::parse(text.toUtf8()).value_or(Json()), "t"));
        return seen;
    };
    const QStringList served = kinds(sharer.rtc);
    ASSERT_TRUE(served.contains("fix"));
    EXPECT_EQ(served.front(), "id");
    EXPECT_TRUE(kinds(viewer.rtc).contains("id"));
    for (const auto& connection : viewer.rtc.connections)
        for (const auto& channel : connection->channels)
            for (const QString& text : channel->sent) EXPECT_FALSE(text.contains("sha-256")) << "a proof sent open";
    viewer.shown = {};
    viewer.links->review();
    advance(6s);

    // A sharer that sends no proof: its fixes are not taken and the viewer ends the link, failed.
    sharer.proves = false;
    viewer.shown = {"u11"};
    viewer.links->review();
    advance(LiveLinks::proofWithin - 1s);
    EXPECT_TRUE(viewer.links->viewing(shared));
    EXPECT_TRUE(kinds(sharer.rtc).count("fix") > served.count("fix"));
    EXPECT_FALSE(viewer.links->fed(shared));
    advance(2s);
    EXPECT_FALSE(viewer.links->viewing(shared));
    ASSERT_TRUE(viewer.links->retryAt(shared));
    EXPECT_GT(viewer.links->retryAt(shared)->millis() - Clock::nowUtc().millis(), 25'000);
    EXPECT_DOUBLE_EQ(shownPlace().latitude, 52.5);  // the fix of the first link, none since

    // A viewer that sends none gets no fix at all.
    sharer.proves = true;
    viewer.proves = false;
    advance(10s);  // the last link's sharer, unheard, ends it
    sharer.linkedCalls.clear();
    const size_t made = sharer.rtc.connections.size();
    viewer.links->refreshed();
    advance(LiveLinks::proofWithin + 2s);
    ASSERT_GT(sharer.rtc.connections.size(), made);
    EXPECT_EQ(kinds(sharer.rtc, made).count("fix"), 0);
    EXPECT_TRUE(sharer.linkedCalls.empty());
    EXPECT_EQ(sharer.links->servingCount(), 0);
    advance(10s);  // the viewer, proved to, hears nothing more
    EXPECT_FALSE(viewer.links->viewing(shared));
}

TEST_F(LiveLinksTest, TheSameProbeHeardTwiceKeepsItsLinkAndANewOneReplacesIt) {
    Json first;
    viewer.deliver = [&](const Json& probe, qint64) {
        first = probe;
        deliveries.push_back(Timer::singleShot(10ms, [this, probe] { sharer.links->heard(probe); }));
    };
    viewer.shown = {"u11"};
    viewer.links->review();
    advance(2s);
    ASSERT_TRUE(viewer.links->fed(shared));
    // Over the socket and again in a fetch.
    sharer.links->heard(first);
    advance(2s);
    EXPECT_EQ(sharer.links->servingCount(), 1);
    EXPECT_TRUE(viewer.links->viewing(shared));
    EXPECT_EQ(sharer.sent.size(), 1u);  // answered once
    // A new probe of the same viewer for the same line replaces the link.
    Json again = first;
    again["id"] = "l500-zzz";
    sharer.links->heard(again);
    advance(100ms);
    EXPECT_EQ(sharer.links->servingCount(), 1);
    EXPECT_EQ(sharer.sent.size(), 2u);
}

TEST_F(LiveLinksTest, ProbesTheSharerMustNotAnswerAreIgnored) {
    struct Case {
        const char* what;
        Json probe;
    };
    const std::vector<Case> cases{
        {"from a member who is not the chat's friend", Json{{"from", 33}, {"id", "l500-abc"}, {"type", "live"}, {"sdp", "v=0"}}},
        {"an id not of the link form", Json{{"from", bea}, {"id", "x/../500-abc"}, {"type", "live"}, {"sdp", "v=0"}}},
        {"an id with more after the link form", Json{{"from", bea}, {"id", "l500-abc/../x"}, {"type", "live"}, {"sdp", "v=0"}}},
        {"a line the member does not share", Json{{"from", bea}, {"id", "l999-abc"}, {"type", "live"}, {"sdp", "v=0"}}},
        {"without a sender", Json{{"id", "l500-abc"}, {"type", "live"}, {"sdp", "v=0"}}},
    };
    for (const Case& c : cases) {
        probe(c.probe);
        EXPECT_EQ(sharer.links->servingCount(), 0) << c.what;
    }
    // A friend who never shared a live location with the member, or only before the member's
    // share began, may not view it.
    sharer.chats["u22"].front().location = std::nullopt;
    probe(Json{{"from", bea}, {"id", "l500-abc"}, {"type", "live"}, {"sdp", "v=0"}});
    EXPECT_EQ(sharer.links->servingCount(), 0);
    EXPECT_TRUE(sharer.sent.empty());
    EXPECT_TRUE(sharer.rtc.connections.empty());
}

TEST_F(LiveLinksTest, FailedViewsWaitLongerEachTimeAndAnUnknownFriendHoldsTheLineBack) {
    sharer.deliver = nullptr;  // no answer ever comes
    viewer.shown = {"u11"};
    const std::vector<qint64> waits{30, 60, 120, 120};
    for (qint64 wait : waits) {
        viewer.links->review();
        ASSERT_TRUE(viewer.links->viewing(shared));
        advance(LiveLinks::answerWithin + 100ms);
        EXPECT_FALSE(viewer.links->viewing(shared));
        ASSERT_TRUE(viewer.links->retryAt(shared));
        const qint64 left = viewer.links->retryAt(shared)->millis() - Clock::nowUtc().millis();
        EXPECT_GT(left, (wait - 1) * 1000) << wait;
        EXPECT_LE(left, wait * 1000) << wait;
        // Held back until the wait is over.
        viewer.links->review();
        EXPECT_FALSE(viewer.links->viewing(shared));
        advance(std::chrono::milliseconds(left + 10));
    }
    // While it waited for the answer it asked the relay every second.
    EXPECT_GE(viewer.fetches, 9 * int(waits.size()));

    // The friends map's refresh forgets the waits; a 404 from the relay holds the line 600 s.
    viewer.refuseWith = 404;
    viewer.links->refreshed();
    advance(100ms);
    EXPECT_FALSE(viewer.links->viewing(shared));
    ASSERT_TRUE(viewer.links->retryAt(shared));
    EXPECT_GT(viewer.links->retryAt(shared)->millis() - Clock::nowUtc().millis(), 599'000);
}

TEST_F(LiveLinksTest, WhatIsNotViewedAndAPlatformWithoutPeerConnections) {
    // A group, a line without a server id yet, a chat that is not there.
    viewer.chats["g5"] = {viewer.chats["u11"].back()};
    viewer.chats["u11"].back().serverId = 0;
    viewer.shown = {"g5", "u11", "u99"};
    viewer.links->review();
    EXPECT_FALSE(viewer.links->viewing(shared));
    EXPECT_FALSE(viewer.links->viewing(0));
    EXPECT_TRUE(viewer.sent.empty());

    viewer.chats["u11"].back().serverId = shared;
    viewer.peerConnections = false;
    viewer.links->review();
    advance(100ms);
    EXPECT_TRUE(viewer.links->unavailable());
    EXPECT_FALSE(viewer.links->viewing(shared));
    viewer.links->refreshed();
    EXPECT_FALSE(viewer.links->viewing(shared));
    // Nor is a "live" probe answered there.
    viewer.sharing = true;
    viewer.links->heard(Json{{"from", ada}, {"id", "l500-abc"}, {"type", "live"}, {"sdp", "v=0"}});
    EXPECT_EQ(viewer.links->servingCount(), 0);
}

TEST(LiveLinksLoopback, TheViewerGetsAFixWithinTwoSecondsOfTheChannelOpening) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Device viewer(bea, &rtc), sharer(ada, &rtc);
    sampleChats(viewer, sharer);
    const auto across = [](Device& from, Device& to) {
        from.deliver = [&to](const Json& probe, qint64 toUserId) {
            if (toUserId == to.me) QTimer::singleShot(0, to.links.get(), [&to, probe] { to.links->heard(probe); });
        };
    };
    across(viewer, sharer);
    across(sharer, viewer);
    viewer.shown = {"u11"};
    viewer.links->review();
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return !sharer.linkedCalls.empty(); }, 20s)) << viewer.sent.size();
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return viewer.links->fed(shared); }, 2s));
    EXPECT_LT(sinceOpen.elapsed(), 2000);
    EXPECT_DOUBLE_EQ(viewer.line("u11", "ada-live").location->latitude, 52.5);
    // The next fix follows the sharer's.
    sharer.now->fix.latitude = 52.7;
    sharer.now->fix.at = Clock::nowUtc();
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return viewer.line("u11", "ada-live").location->latitude == 52.7; }, 3s));
}

// Proofs over webrtcbin: a proof that does not count leaves the viewer without a fix and the
// link closed, failed; one from the viewer that does not count leaves the sharer sending none.
TEST(LiveLinksLoopback, AProofThatDoesNotCountClosesTheLinkFailed) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    const auto replaced = [](const char* field, QString value) {
        return [field, value](QString text) {
            Json proof = json::parse(text.toUtf8()).value_or(Json::object());
            proof[field] = value.toStdString();
            return QString::fromUtf8(json::dump(proof));
        };
    };
    struct Case {
        const char* what;
        bool fromViewer;
        std::function<void(Device&)> spoil;
    };
    const std::vector<Case> cases{
        {"naming another fingerprint", false, [&](Device& d) { d.alterProof = replaced("mine", "sha-256 00:11:22"); }},
        {"sealed by another member", false, [](Device& d) { d.sealAs = 33; }},
        {"for another link id", false, [&](Device& d) { d.alterProof = replaced("id", "l500-zzz"); }},
        {"from the viewer, naming another fingerprint", true, [&](Device& d) { d.alterProof = replaced("yours", "sha-256 00:11:22"); }},
    };
    for (const Case& c : cases) {
        Device viewer(bea, &rtc), sharer(ada, &rtc);
        sampleChats(viewer, sharer);
        const auto across = [](Device& from, Device& to) {
            from.deliver = [&to](const Json& probe, qint64 toUserId) {
                if (toUserId == to.me) QTimer::singleShot(0, to.links.get(), [&to, probe] { to.links->heard(probe); });
            };
        };
        across(viewer, sharer);
        across(sharer, viewer);
        c.spoil(c.fromViewer ? viewer : sharer);
        viewer.shown = {"u11"};
        viewer.links->review();
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return !viewer.links->viewing(shared); }, 25s)) << c.what;
        EXPECT_DOUBLE_EQ(viewer.line("u11", "ada-live").location->latitude, 48.1) << c.what;
        ASSERT_TRUE(viewer.links->retryAt(shared)) << c.what;
        EXPECT_GT(viewer.links->retryAt(shared)->millis() - Clock::nowUtc().millis(), 25'000) << c.what;
        if (c.fromViewer) {
            EXPECT_TRUE(sharer.linkedCalls.empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace velto
