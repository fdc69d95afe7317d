// What the host does with each frame of a guest, and what it passes on to whom. The guests are
// played by the test over sealed in-memory links, so everything the host sends them is seen.
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"
#include "session_share/src/models/wire_reader.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::HandGuest;
using testing_support::InMemorySession;
using testing_support::vcard;

// The vCard text of the host's contacts. Tests make digests of these same numbers to get matches,
// and use any other number to get a miss.
const QString hostCard = vcard({{"Ana", "+15550000001"}, {"Ben", "+15550000002"}, {"Cy", "+15550000003"}});

// A host with three guests played by the test: p1, p2 and p3.
struct Routing {
    // Declared first because members are built in declaration order: the guests and the hasher
    // below are all made from the running session. The session also owns the guests. It keeps each
    // behind its own pointer, so p1 to p3 stay valid when a test adds more guests.
    InMemorySession session;
    HandGuest* p1;
    HandGuest* p2;
    HandGuest* p3;
    ContactHasher hasher;

    // The card is filed under "Hosty" because the session looks up contacts by controller name and
    // would fall back to its default card otherwise. Guests say hello one after another, which is
    // what gives them seats p1, p2 and p3 in that order. The hasher takes its salt from the host's
    // code, so digests made by a test equal those the host computes for the same number.
    explicit Routing(bool hostSharesNames = false)
        : session({{QStringLiteral("Hosty"), hostCard}}, hostSharesNames),
          p1(&session.handGuest(QStringLiteral("Gus"), QStringLiteral("dev-1"))),
          p2(&session.handGuest(QStringLiteral("Hal"), QStringLiteral("dev-2"))),
          p3(&session.handGuest(QStringLiteral("Ida"), QStringLiteral("dev-3"))),
          hasher(ContactHasher::decodeSalt(session.host->code()->salt)) {
        // Drops what the guests received while joining, so that tests can count frames from zero.
        for (HandGuest* guest : {p1, p2, p3}) guest->record->frames.clear();
    }

    // Sends a frame written as JSON, which allows missing fields and wrong types that the
    // WireMessage builders would not produce. A failed ASSERT leaves only this helper, so the
    // calling test would run on without the frame having been sent. On return the session has
    // settled and the host's reactions can be checked.
    void send(HandGuest* guest, const QString& json) {
        auto frame = WireMessage::tryParse(json);
        ASSERT_TRUE(frame) << json.toStdString();
        guest->link->send(*frame);
        session.settle();
    }

    // Returns a copy of the host's entry for that seat as it stands now, or a default Participant
    // when no entry has the id. Call it again after each frame.
    Participant seat(const QString& id) const {
        for (const Participant& one : session.host->participants())
            if (one.id == id) return one;
        return {};
    }
};

// Turns recorded frames back into their wire text, so a test can search everything a guest was
// sent, whatever the field.
QStringList texts(const QList<WireMessage>& frames) {
    QStringList encoded;
    for (const WireMessage& frame : frames) encoded.append(frame.encode());
    return encoded;
}

TEST(HubRouting, ADigestGoesToTheOthersStampedWithItsSendersSeat) {
    Routing r;
    const QStringList hashes{r.hasher.digest("+15550000002"), r.hasher.digest("+15559999999")};
    // The frame claims to come from p2 although p1 sends it. The checks below want p1 in the
    // relayed frames and in the host's entries, so the seat must come from the link and not from
    // the frame.
    r.p1->link->send(WireMessage::digest(hashes, QStringLiteral("p2")));
    r.session.settle();

    for (HandGuest* other : {r.p2, r.p3}) {
        const QList<WireMessage> digests = other->framesOf(WireType::digest);
        ASSERT_EQ(digests.size(), 1);
        EXPECT_EQ(WireReader(digests[0]).from(), QStringLiteral("p1"));
        EXPECT_EQ(WireReader(digests[0]).hashes(), hashes);
    }
    EXPECT_TRUE(r.p1->framesOf(WireType::digest).isEmpty());
    EXPECT_EQ(r.seat("p1").hashes, QSet<QString>(hashes.begin(), hashes.end()));
    EXPECT_FALSE(r.seat("p2").hashes);
    ASSERT_TRUE(r.session.host->contacts().result());
    EXPECT_EQ(r.session.host->phase(), SessionPhase::live);
    // Two digests arrived, but +15559999999 is not on the host's card, so Ben is the one mutual
    // contact.
    ASSERT_EQ(r.session.host->contacts().result()->mutualCount(), 1);
    EXPECT_EQ(r.session.host->contacts().result()->mutual[0].entry.name, QStringLiteral("Ben"));
    EXPECT_EQ(r.session.host->contacts().result()->peers, (QList<PeerSummary>{{"Gus", 1}}));
}

TEST(HubRouting, MessagesGoToTheirSeatOrToEveryone) {
    struct Case {
        const char* to;
        QList<int> reached;  // which of p2, p3 get it (by number)
    };
    // An empty address means everyone but the sender, p9 is a seat nobody holds, and "hub" is for
    // the host itself, so the last two reach no guest. Each case gets a new session, so frames of
    // an earlier case cannot count in a later one.
    for (const Case& c : {Case{"", {2, 3}}, Case{"p2", {2}}, Case{"p9", {}}, Case{"hub", {}}}) {
        Routing r;
        r.p1->link->send(WireMessage::message(QStringLiteral("p3"), QStringLiteral("hi"), QString::fromUtf8(c.to)));
        r.session.settle();
        QList<int> reached;
        for (int n : {2, 3}) {
            const QList<WireMessage> got = (n == 2 ? r.p2 : r.p3)->framesOf(WireType::message);
            if (got.isEmpty()) continue;
            reached.append(n);
            EXPECT_EQ(WireReader(got[0]).from(), QStringLiteral("p1")) << c.to;
            EXPECT_EQ(WireReader(got[0]).text(), QStringLiteral("hi"));
        }
        EXPECT_EQ(reached, c.reached) << c.to;
        EXPECT_TRUE(r.p1->framesOf(WireType::message).isEmpty()) << c.to;
    }
}

TEST(HubRouting, AddressedFramesReachOnlyTheirSeat) {
    Routing r;
    // An empty address reaches everyone for a chat message, but a shared contact sent that way
    // must reach nobody. The friend request is the one frame of these three with a seated
    // addressee, hence exactly one frame at p3 and none at p2.
    r.send(r.p1, R"({"t":"sharedContact","to":"","name":"Zoe","number":"+15551112222"})");
    r.send(r.p1, R"({"t":"friendRequest","from":"p1","to":"p3","name":"Gus","text":"hi"})");
    r.send(r.p1, R"({"t":"messageDrop","from":"p1","to":"p7"})");
    EXPECT_TRUE(r.p2->record->frames.isEmpty());
    ASSERT_EQ(r.p3->record->frames.size(), 1);
    EXPECT_EQ(r.p3->record->frames[0].type, WireType::friendRequest);
    EXPECT_EQ(WireReader(r.p3->record->frames[0]).from(), QStringLiteral("p1"));

    // The same kind of frame with a real seat does arrive. Its JSON has no "from", so the p2 read
    // below was put in by the host.
    r.send(r.p2, R"({"t":"sharedContact","to":"p1","name":"Zoe","number":"+15551112222"})");
    ASSERT_EQ(r.p1->framesOf(WireType::sharedContact).size(), 1);
    EXPECT_EQ(WireReader(r.p1->framesOf(WireType::sharedContact)[0]).from(), QStringLiteral("p2"));
    EXPECT_TRUE(r.p3->framesOf(WireType::sharedContact).isEmpty());
}

TEST(HubRouting, RenamesAndCardsChangeTheSendersEntry) {
    Routing r;
    // A name of only spaces is ignored: the old name stays and nothing is passed on. A missing
    // name, sent next, is a different case: it becomes "Peer" and is passed on.
    r.send(r.p1, R"({"t":"rename","name":"   "})");
    EXPECT_EQ(r.seat("p1").name, QStringLiteral("Gus"));
    EXPECT_TRUE(r.p2->framesOf(WireType::rename).isEmpty());

    r.send(r.p1, R"({"t":"rename"})");
    EXPECT_EQ(r.seat("p1").name, QStringLiteral("Peer"));
    // The spaces are trimmed and the 150 letters cut to 100. Others get the cleaned name too, as
    // the second rename frame after "Peer".
    r.send(r.p1, QStringLiteral(R"({"t":"rename","name":"  %1  "})").arg(QString(150, u'g')));
    EXPECT_EQ(r.seat("p1").name, QString(100, u'g'));
    ASSERT_EQ(r.p2->framesOf(WireType::rename).size(), 2);
    EXPECT_EQ(WireReader(r.p2->framesOf(WireType::rename)[1]).name(), QString(100, u'g'));
    EXPECT_EQ(WireReader(r.p2->framesOf(WireType::rename)[1]).from(), QStringLiteral("p1"));

    r.send(r.p1, R"({"t":"card","card":{"name":"Gus","phone":"+15553334444"}})");
    ASSERT_TRUE(r.seat("p1").card);
    EXPECT_EQ(r.seat("p1").card->phone, QStringLiteral("+15553334444"));
    // A card without a phone clears the stored one. It is still passed on, so p3 ends with two
    // card frames.
    r.send(r.p1, R"({"t":"card","card":{"name":"Gus"}})");
    EXPECT_FALSE(r.seat("p1").card);
    EXPECT_EQ(r.p3->framesOf(WireType::card).size(), 2);
}

TEST(HubRouting, AGuestCannotSayWhoJoinedOrLeft) {
    Routing r;
    r.send(r.p1, R"({"t":"leave","id":"p2"})");
    r.send(r.p1, R"({"t":"member","id":"p3","name":"Mallory"})");
    r.send(r.p1, R"({"t":"member","id":"p9","name":"Ghost"})");
    EXPECT_TRUE(r.seat("p2").present);
    EXPECT_EQ(r.seat("p3").name, QStringLiteral("Ida"));
    // Still the three guests: the host does not list itself, and no entry was made for p9.
    EXPECT_EQ(r.session.host->participants().size(), 3);
    EXPECT_TRUE(r.p2->record->frames.isEmpty());
    EXPECT_TRUE(r.p3->record->frames.isEmpty());
}

TEST(HubRouting, OnlyWhatTheHostKeptIsPassedOn) {
    Routing r;
    const QString good = r.hasher.digest("+15550000001");
    const QString other = r.hasher.digest("+15550000002");
    DebugLineCapture lines;
    // Five entries, two kept: the plain number and "short" are not digests, and the last repeats
    // the first. The survivors keep the order they were sent in.
    r.p1->link->send(WireMessage::digest({good, "+15550000003", "short", other, good}, QStringLiteral("p1")));
    r.session.settle();
    EXPECT_EQ(WireReader(r.p2->framesOf(WireType::digest).at(0)).hashes(), (QStringList{good, other}));
    EXPECT_TRUE(lines.contains(QStringLiteral("session: kept 2 of 5 digests from p1")));

    // The first label is cut from 120 to 100 characters. The second is dropped although Cy is on
    // the host's card, because p1 never announced that digest.
    r.p1->link->send(WireMessage::labels(
        {{good, QString(120, u'x')}, {r.hasher.digest("+15550000003"), QStringLiteral("Cy")}}, QStringLiteral("p1")));
    r.session.settle();
    const QMap<QString, QString> passed = WireReader(r.p2->framesOf(WireType::labels).at(0)).labels();
    EXPECT_EQ(passed, (QMap<QString, QString>{{good, QString(100, u'x')}}));
    EXPECT_EQ(r.seat("p1").labels, passed);
    ASSERT_TRUE(r.session.host->contacts().result());
    EXPECT_EQ(r.session.host->contacts().result()->mutual[0].labels, (QList<PeerLabel>{{0, QString(100, u'x')}}));
}

TEST(HubRouting, AValueOfTheWrongTypeDropsOnlyThatLink) {
    Routing r;
    // A number where a list belongs ends p1's link. The others are told with a leave frame and can
    // go on talking, which the message from p2 to p3 shows.
    r.send(r.p1, R"({"t":"digest","hashes":5})");
    EXPECT_FALSE(r.seat("p1").present);
    EXPECT_TRUE(r.seat("p2").present);
    EXPECT_EQ(r.session.host->detailText(), QStringLiteral("Gus left"));
    ASSERT_EQ(r.p2->framesOf(WireType::leave).size(), 1);

    r.p2->link->send(WireMessage::message(QStringLiteral("p2"), QStringLiteral("still here"), QStringLiteral("p3")));
    r.session.settle();
    EXPECT_EQ(r.p3->framesOf(WireType::message).size(), 1);
    EXPECT_NE(r.session.host->phase(), SessionPhase::failed);
}

TEST(HubRouting, LabelsGoOutOnlyWithShareNamesAndOncePerMutualSet) {
    for (const bool shareNames : {false, true}) {
        Routing r(shareNames);
        const QString ana = r.hasher.digest("+15550000001");
        const QString ben = r.hasher.digest("+15550000002");
        // The mutual set becomes {ana}, which triggers the host's first labels. The same digest
        // from p2 and the labels from p1 leave the set as it is, so nothing more goes out. Adding
        // ben makes it {ana, ben} and triggers the second and last frame.
        r.p1->link->send(WireMessage::digest({ana}, QStringLiteral("p1")));
        r.session.settle();
        r.p2->link->send(WireMessage::digest({ana}, QStringLiteral("p2")));
        r.session.settle();
        r.p1->link->send(WireMessage::labels({{ana, QStringLiteral("Annie")}}, QStringLiteral("p1")));
        r.session.settle();
        r.p2->link->send(WireMessage::digest({ana, ben}, QStringLiteral("p2")));
        r.session.settle();

        QList<QMap<QString, QString>> sent;
        // Read at p3, which sends nothing itself. Labels relayed from p1 arrive there too, so only
        // those stamped with the hub's seat count.
        for (const WireMessage& frame : r.p3->framesOf(WireType::labels))
            if (WireReader(frame).from() == Seating::hubSeat) sent.append(WireReader(frame).labels());
        if (!shareNames) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        EXPECT_EQ(sent, (QList<QMap<QString, QString>>{{{ana, "Ana"}}, {{ana, "Ana"}, {ben, "Ben"}}}));

        // A guest who comes later and adds no mutual contact still hears the host's names.
        HandGuest& late = r.session.handGuest(QStringLiteral("Kay"), QStringLiteral("dev-4"));
        // This guest joined after the constructor cleared the records, so its record includes what
        // it got on being seated: one frame with the whole current set, not a replay of both
        // earlier ones.
        QList<QMap<QString, QString>> heard;
        for (const WireMessage& frame : late.framesOf(WireType::labels))
            if (WireReader(frame).from() == Seating::hubSeat) heard.append(WireReader(frame).labels());
        EXPECT_EQ(heard, (QList<QMap<QString, QString>>{{{ana, "Ana"}, {ben, "Ben"}}}));
    }
}

TEST(HubRouting, NoOwnNumberEverLeavesInAFrame) {
    Routing r(true);
    // Must come before the join, because a controller's contacts are looked up when it is made.
    // Annie has the same number as the host's Ana, while Kim is known to Jo alone.
    r.session.vcards.insert(QStringLiteral("Jo"), vcard({{"Annie", "+15550000001"}, {"Kim", "+15557778888"}}));
    SessionController& guest = r.session.join(QStringLiteral("Jo"), QStringLiteral("dev-j"), std::nullopt, true);
    r.p1->link->send(WireMessage::digest({r.hasher.digest("+15550000001")}, QStringLiteral("p1")));
    r.session.settle();
    ASSERT_EQ(guest.phase(), SessionPhase::live);
    ASSERT_EQ(guest.contacts().result()->mutualCount(), 1);
    EXPECT_EQ(guest.contacts().result()->mutual[0].labels, (QList<PeerLabel>{{0, "Ana"}}));

    QStringList seen;
    for (HandGuest* hand : {r.p1, r.p2, r.p3}) seen += texts(hand->record->frames);
    // Without any frames the search below would pass without checking anything.
    ASSERT_FALSE(seen.isEmpty());
    // The digits are searched without "+1", so a number written without its country code would be
    // found too. The last one is Kim's, which no other member has.
    for (const QString& text : seen)
        for (const char* digits : {"5550000001", "5550000002", "5550000003", "5557778888"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(digits))) << text.toStdString();
}

}  // namespace
}  // namespace velto
