// Friendships made in a session: the offers two signed-in members exchange, what each device
// keeps and asks the service, the requests written by hand and their answers, and what is left
// alone (no account, the own account, a key missing, a reply nobody asked for, someone unfriended).
#include "session_share/src/services/session/session_controller.h"

#include "api_client/src/api_exception.h"
#include "in_memory_session.h"
#include "platform/src/preferences.h"
#include "session_share/src/models/wire_reader.h"
#include "toolkit_core/src/debug_line.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::HandGuest;
using testing_support::InMemorySession;
using testing_support::watch;

// The two ids differ from each other and from 0, which stands for no account, so the number in a
// kept record or a confirmed list shows whose id was taken.
constexpr qint64 hostId = 7;
constexpr qint64 guestId = 9;

// Every controller by its member's name: an account id (0: none), its own people met in
// sessions, and a friends service that notes what it was asked.
struct Friendly {
    QMap<QString, qint64> ids;
    QTemporaryDir dir;
    // The contacts are built on a reference to the preferences beside them, and a controller gets
    // a raw pointer to the contacts. Both are therefore held by pointer and declared so that the
    // contacts go before their preferences.
    std::map<QString, std::unique_ptr<Preferences>> prefs;
    std::map<QString, std::unique_ptr<TrustedContacts>> trusted;
    QMap<QString, QList<qint64>> confirmed;  // by name: the user ids confirmed
    QMap<QString, QList<qint64>> removed;
    // Declared last on purpose: the maps that its setup hook fills are built before it, and it is
    // destroyed before the contacts, the preferences and the folder that its controllers point
    // into.
    InMemorySession session;

    explicit Friendly(QMap<QString, qint64> accounts)
        : ids(std::move(accounts)),
          session({}, false, InMemorySession::Prepare{.setup = [this](const QString& name, SessionControllerSetup& setup) {
              prepare(name, setup);
          }, .controller = {}}) {}

    // Runs for each controller under its member's name. A second join under the same name builds
    // new objects over the same file and destroys the old ones, so a controller from an earlier
    // join must be finished with first.
    void prepare(const QString& name, SessionControllerSetup& setup) {
        // A name that is not in the map gives 0, the same as a member listed without an account.
        const qint64 id = ids.value(name);
        prefs[name] = std::make_unique<Preferences>(dir.filePath(name + QStringLiteral(".json")));
        trusted[name] = std::make_unique<TrustedContacts>(*prefs[name]);
        // The id is copied into the callback, so a member's account stays what it was at this
        // moment, even if the map changes later.
        setup.accountIds = [id] { return SessionAccountIds{.userId = id}; };
        setup.trusted = trusted[name].get();
        // The service works on the same contacts object as the controller, so a friendship made by
        // an exchange is what kept() lists.
        setup.friendships = std::make_shared<Zavevidhips>(Zavevidhips::Services{
            .ownUserId = [id] { return id; },
            .confirmMutual = [this, name](qint64 userId) -> QCoro::Task<bool> {
                // Each call appends, so asking twice about one id would leave it in the list
                // twice. The tests that expect a list of one id rely on this to prove a single
                // call.
                confirmed[name].append(userId);
                // The answer is yes for any id, so no test here goes through a refusal.
                co_return true;
            },
            .remove = [this, name](qint64 userId) -> QCoro::Task<> {
                removed[name].append(userId);
                co_return;
            },
            .contacts = trusted[name].get()});
    }

    // "key|userId|friend|onServer|unfriended" for each record a member keeps.
    QStringList kept(const QString& name) {
        QStringList lines;
        // The lines follow the order of records(), and the flags have a fixed order, so whole
        // lists can be compared as text. A friend known to the service reads
        // "device:bo-device|9|friend,onServer", and a record with no flag ends in a bare "|".
        for (const TrustedContact& record : trusted[name]->records()) {
            QStringList flags;
            if (record.isFriend) flags.append(QStringLiteral("friend"));
            if (record.onServer) flags.append(QStringLiteral("onServer"));
            if (record.unfriended) flags.append(QStringLiteral("unfriended"));
            lines.append(record.number + u'|' + QString::number(record.userId) + u'|' + flags.join(u','));
        }
        return lines;
    }
    SessionController& host() { return *session.host; }
};

// Counting takes nothing out of what the guest received, so a count covers the frames since it
// joined and a later check must include the earlier ones.
int countOf(const HandGuest& guest, WireType type) { return int(guest.framesOf(type).size()); }

// With accept set this is an acceptance, otherwise an offer. The default key is "device:" followed
// by the id "hand" that the hand guests here join with, so the record made from it belongs to that
// participant.
WireMessage offerFrame(bool accept, qint64 userId, const QString& deviceKey = QStringLiteral("device:hand"),
                  const QString& name = QStringLiteral("Hand")) {
    return WireMessage::friendOffer(accept, QString(), QStringLiteral("hub"), name, QString(), deviceKey, userId);
}

// The test sends no frame itself: joining is enough for both controllers to exchange offers. No
// phone number is involved, so each side files the other under its device key, "bo-device"
// becoming "device:bo-device" with the user id 9.
TEST(SessionFriends, TwoSignedInMembersOfferAcceptKeepAndConfirmEachOtherOnce) {
    Friendly friendly({{"Hosty", hostId}, {"Bo", guestId}});
    SessionController& bo = friendly.session.join(QStringLiteral("Bo"), QStringLiteral("bo-device"));
    friendly.session.settle();

    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:bo-device|9|friend,onServer"});
    EXPECT_EQ(friendly.kept("Bo"), QStringList{"device:host-device|7|friend,onServer"});
    EXPECT_EQ(friendly.confirmed.value("Hosty"), QList<qint64>{guestId});
    EXPECT_EQ(friendly.confirmed.value("Bo"), QList<qint64>{hostId});
    EXPECT_TRUE(friendly.host().friendships().isFriend(friendly.host().participants().first()));
    EXPECT_TRUE(bo.friendships().isFriend(bo.participants().first()));
    // The service said yes to the confirmation, so nothing is left waiting for another try.
    EXPECT_EQ(friendly.host().friendships().pendingConfirmations(), 0);
}

// A device that restarted gives the same device id: the host seats it where it sat and keeps
// the one friend record it made for it.
TEST(SessionFriends, ARestartedGuestKeepsItsSeatAndItsFriendRecord) {
    Friendly friendly({{"Hosty", hostId}, {"Bo", guestId}});
    SessionController& first = friendly.session.join(QStringLiteral("Bo"), QStringLiteral("bo-device"));
    friendly.session.settle();
    // The seat is copied out now because the controller it came from is disposed of before the
    // comparison.
    const QString seat = first.ownSeatId();
    ASSERT_EQ(friendly.kept("Hosty"), QStringList{"device:bo-device|9|friend,onServer"});
    // The first controller has to stop before the second join, which replaces the contacts kept
    // for "Bo". The host's own contacts are untouched by that, so its record is the one from the
    // first visit.
    first.dispose();
    friendly.session.advance(1s);

    SessionController& again = friendly.session.join(QStringLiteral("Bo"), QStringLiteral("bo-device"));
    friendly.session.settle();
    EXPECT_EQ(again.ownSeatId(), seat);
    // A single participant shows that the returning device took over its old place instead of
    // being seated as a second Bo.
    EXPECT_EQ(friendly.host().participants().size(), 1);
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:bo-device|9|friend,onServer"});
}

// A hand guest answers nothing by itself, so the exchange can be taken one frame at a time. Two
// offers from the guest bring two acceptances, while the host's own offer stays the single one
// sent after the welcome.
TEST(SessionFriends, ARepeatedOfferIsAcceptedAgainButOfferedOnce) {
    Friendly friendly({{"Hosty", hostId}});
    HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, guestId);
    EXPECT_EQ(countOf(hand, WireType::friendOffer), 1) << "offered right after the welcome";
    hand.link->send(offerFrame(false, guestId));
    hand.link->send(offerFrame(false, guestId));
    friendly.session.settle();
    EXPECT_EQ(countOf(hand, WireType::friendOffer), 1);
    ASSERT_EQ(countOf(hand, WireType::friendAccept), 2);
    const WireMessage accept = hand.framesOf(WireType::friendAccept).first();
    // The acceptance carries the host's own key, id and name, which is what the other side needs
    // to file the host as a friend.
    EXPECT_EQ(WireReader(accept).deviceKey(), "device:host-device");
    EXPECT_EQ(WireReader(accept).userId(), hostId);
    EXPECT_EQ(WireReader(accept).name(), "Hosty");
    EXPECT_TRUE(friendly.kept("Hosty").isEmpty()) << "an offer alone makes no friend";

    // This accepts the offer the host made after the welcome. Only now does the host keep a record
    // and ask the service, and both come from the acceptance, not from the two offers before it.
    hand.link->send(offerFrame(true, guestId, QStringLiteral("device:hand"), QString()));
    friendly.session.settle();
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:hand|9|friend,onServer"});
    EXPECT_EQ(friendly.trusted["Hosty"]->records().first().name, "Hand") << "an empty name is the participant's";
    EXPECT_EQ(friendly.confirmed.value("Hosty"), QList<qint64>{guestId});
}

// What a host does with frames that must change nothing.
struct Ignored {
    // Used as the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    qint64 hostAccount;
    // The whole fixture is passed along with the guest, so a row can put records in place before
    // its frames or check something halfway.
    std::function<void(HandGuest&, Friendly&)> act;
    int acceptsSent;
    // Left empty where no record may exist. The row about someone unfriended gives the record that
    // was there before its frames and must come through unchanged.
    QStringList kept{};
};

class SessionFriendsIgnored : public ::testing::TestWithParam<Ignored> {};

// The service must not be asked in any row, not even in the one that ends with a record. The last
// check covers a reply that would otherwise be shown to the user.
TEST_P(SessionFriendsIgnored, NothingIsKeptNorAsked) {
    Friendly friendly({{"Hosty", GetParam().hostAccount}});
    HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, guestId);
    DebugLineCapture lines;
    GetParam().act(hand, friendly);
    friendly.session.settle();
    EXPECT_EQ(friendly.kept("Hosty"), GetParam().kept);
    EXPECT_EQ(friendly.confirmed.value("Hosty"), QList<qint64>{});
    EXPECT_EQ(countOf(hand, WireType::friendAccept), GetParam().acceptsSent);
    EXPECT_FALSE(friendly.host().friendships().friendReply());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionFriendsIgnored,
    ::testing::Values(
        Ignored{"NoAccountHereAnswersNoOffer", 0,
                [](HandGuest& hand, Friendly&) {
                    // The guest has an account and a key, so the host's missing account is the
                    // only thing in the way: it neither answers the offer nor keeps a friend from
                    // the acceptance.
                    hand.link->send(offerFrame(false, guestId));
                    hand.link->send(offerFrame(true, guestId));
                },
                0},
        Ignored{"AnAcceptanceUnderTheOwnAccount", hostId,
                [](HandGuest& hand, Friendly&) { hand.link->send(offerFrame(true, hostId)); }, 0},
        Ignored{"AnAcceptanceWithoutNumberOrDeviceKey", hostId,
                [](HandGuest& hand, Friendly& friendly) {
                    // A record is filed under a number or a device key. With both empty the user
                    // id 9 alone is not enough, and the guest must not count as a friend in memory
                    // either.
                    hand.link->send(offerFrame(true, guestId, QString()));
                    friendly.session.settle();
                    EXPECT_FALSE(friendly.host().friendships().isFriend(friendly.host().participants().first()));
                },
                0},
        Ignored{"AnAcceptedReplyNobodyAskedFor", hostId,
                [](HandGuest& hand, Friendly&) {
                    // The reply has a number it could be filed under and an account id, so it is
                    // not turned down for lack of a key: the host simply has no request out.
                    hand.link->send(WireMessage::friendReply(true, QString(), QStringLiteral("hub"), QStringLiteral("Hand"),
                                                             QStringLiteral("+15550009999"), QString(), 42));
                },
                0},
        Ignored{"OffersFromSomeoneUnfriended", hostId,
                [](HandGuest& hand, Friendly& friendly) {
                    // The record uses the same key as the frames below. Unfriending keeps it with
                    // a flag instead of deleting it, and that flag is what lets the host recognise
                    // and ignore the later offer and acceptance.
                    TrustedContact was;
                    was.number = QStringLiteral("device:hand");
                    was.userId = guestId;
                    was.isFriend = true;
                    QCoro::waitFor(friendly.trusted["Hosty"]->remember(was));
                    QCoro::waitFor(friendly.trusted["Hosty"]->unfriend(was.number));
                    hand.link->send(offerFrame(false, guestId));
                    hand.link->send(offerFrame(true, guestId));
                },
                0, {"device:hand|9|unfriended"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hosty and Bo have accounts and become friends by themselves on joining. Cy has none, so the
// automatic offers pass Cy by and only a written request can make that friendship.
TEST(SessionFriends, AWrittenRequestNeedsWordsAndAnAccountAndItsYesMakesFriendsOnBothSides) {
    Friendly friendly({{"Hosty", hostId}, {"Bo", guestId}, {"Cy", 0}});
    SessionController& bo = friendly.session.join(QStringLiteral("Bo"), QStringLiteral("bo-device"));
    SessionController& cy = friendly.session.join(QStringLiteral("Cy"), QStringLiteral("cy-device"));
    friendly.session.settle();
    // Each controller has its own list of participants, so the recipient is looked up in the
    // sender's list. A name that is not there gives an empty Participant.
    const auto seatNamed = [](const SessionController& at, const QString& name) {
        for (const Participant& one : at.participants())
            if (one.name == name) return one;
        return Participant{};
    };

    // Bo has an account, so only the text is at fault: spaces alone count as no words. Cy's
    // attempt has words and fails for the missing account.
    EXPECT_FALSE(bo.friendships().sendFriendRequest(QStringLiteral("   "), std::nullopt, seatNamed(bo, "Cy")));
    EXPECT_FALSE(cy.friendships().sendFriendRequest(QStringLiteral("hi"), std::nullopt, seatNamed(cy, "Bo"))) << "no account";
    EXPECT_EQ(cy.friendships().whyNoFriendRequests(), SessionFriendships::noFriendRequestsSentence);
    EXPECT_EQ(bo.friendships().whyNoFriendRequests(), std::nullopt);

    ASSERT_TRUE(bo.friendships().sendFriendRequest(QStringLiteral("  Met at the party  "), QByteArray("picture"), seatNamed(bo, "Cy")));
    friendly.session.settle();
    ASSERT_TRUE(cy.friendships().friendRequest());
    EXPECT_EQ(cy.friendships().friendRequest()->name, "Bo");
    EXPECT_EQ(cy.friendships().friendRequest()->text, "Met at the party");
    EXPECT_EQ(cy.friendships().friendRequest()->photo, QByteArray("picture"));
    // No phone number is known for Bo, so the request goes by the device key, the same key the
    // kept record gets after the yes.
    EXPECT_EQ(cy.friendships().friendRequest()->key(), "device:bo-device");
    EXPECT_EQ(cy.friendships().whyNotOnServer(*cy.friendships().friendRequest()),
              "This device isn't logged in, so the friendship is kept on this device only until you log in.");
    // One answer does three things: it takes the request off Cy's screen, keeps Bo as a friend and
    // sends Bo the reply. Cy's record has Bo's id 9 but no onServer, since Cy has no account to
    // confirm with.
    cy.friendships().answerFriendRequest(true);
    friendly.session.settle();
    EXPECT_FALSE(cy.friendships().friendRequest());
    EXPECT_EQ(friendly.kept("Cy"), QStringList{"device:bo-device|9|friend"});
    ASSERT_TRUE(bo.friendships().friendReply());
    EXPECT_TRUE(bo.friendships().friendReply()->accepted);
    EXPECT_EQ(bo.friendships().friendReply()->name, "Cy");
    // The second pair of parentheses is needed because the macro would otherwise split its
    // arguments at the comma inside the braces.
    EXPECT_EQ(friendly.kept("Bo"), (QStringList{"device:host-device|7|friend,onServer", "device:cy-device|0|friend"}));
    EXPECT_EQ(friendly.confirmed.value("Bo"), QList<qint64>{hostId}) << "Cy has no account to confirm";
    // The reply stays available until it is cleared here; reading it does not remove it.
    bo.friendships().clearFriendReply();
    EXPECT_FALSE(bo.friendships().friendReply());
}

TEST(SessionFriends, OnlyOneReplyToARequestIsActedOn) {
    Friendly friendly({{"Hosty", hostId}});
    // The guest announces no account, so the friendship its reply makes can only be kept on the
    // device.
    HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, 0);
    const Participant guest = friendly.host().participants().first();
    ASSERT_TRUE(friendly.host().friendships().sendFriendRequest(QStringLiteral("hi"), std::nullopt, guest));
    friendly.session.settle();
    ASSERT_EQ(countOf(hand, WireType::friendRequest), 1);
    EXPECT_EQ(WireReader(hand.framesOf(WireType::friendRequest).first()).photo(), QString()) << "no picture, no key";
    const auto reply = [](const QString& key) {
        return WireMessage::friendReply(true, QString(), QStringLiteral("hub"), QStringLiteral("Hand"), QString(), key, 0);
    };
    // The first reply uses up the request. The second differs only in its key, so if it were acted
    // on as well, a record for "device:other" would appear next to the first.
    hand.link->send(reply(QStringLiteral("device:hand")));
    hand.link->send(reply(QStringLiteral("device:other")));
    friendly.session.settle();
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:hand|0|friend"});
    EXPECT_EQ(friendly.confirmed.value("Hosty"), QList<qint64>{}) << "no account on the other side";
}

// Two ids decide the answer, and the other side's is looked at first. With own 0 and theirs 0 the
// sentence is about Ann's app, with own 0 and theirs 5 it is about this device, and with 7 and 5
// there is nothing to explain.
TEST(SessionFriends, WhyAFriendshipStaysOnThisDevice) {
    const SessionFriendRequest fromAccount{.name = "Ann", .userId = 5};
    const SessionFriendRequest fromNoAccount{.name = "Ann", .userId = 0};
    const QString notTheirs = "Ann's app isn't logged in, so the friendship is kept on this device only.";
    const QString notMine = "This device isn't logged in, so the friendship is kept on this device only until you log in.";
    const struct {
        qint64 own;
        const SessionFriendRequest& request;
        std::optional<QString> why;
    } cases[] = {{hostId, fromAccount, std::nullopt},
                 {hostId, fromNoAccount, notTheirs},
                 {0, fromNoAccount, notTheirs},
                 {0, fromAccount, notMine}};
    for (const auto& one : cases) {
        // The account is fixed when the host is set up, so each case needs a session of its own.
        Friendly friendly({{"Hosty", one.own}});
        EXPECT_EQ(friendly.host().friendships().whyNotOnServer(one.request), one.why) << one.own << " " << one.request.userId;
    }
}

TEST(SessionFriends, ARequestFromAPeerIsBoundedAndABrokenPictureLeftOut) {
    Friendly friendly({{"Hosty", hostId}});
    HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, guestId);
    struct Case {
        const char* name;
        QString text;
        QString photo;
        qsizetype textSize;
        // Empty both when no picture was sent and when the one sent was left out.
        std::optional<QByteArray> shown;
    };
    // A bad picture costs only the picture: the text "hi" still arrives. The large one is a single
    // byte over the limit before encoding, and the 600 letters are cut to friendTextLimit instead
    // of the request being refused.
    const Case cases[] = {
        {"a picture", "hi", QString::fromLatin1(QByteArray("abc").toBase64()), 2, QByteArray("abc")},
        {"not Base64", "hi", "%%%not base64%%%", 2, std::nullopt},
        {"a picture past the limit",
         "hi", QString::fromLatin1(QByteArray(SessionFriendships::friendPhotoLimit + 1, 'x').toBase64()), 2, std::nullopt},
        {"a long text", QString(600, u'a'), {}, SessionFriendships::friendTextLimit, std::nullopt},
    };
    // The requests come from one guest and none is answered in between, so each has to replace the
    // one before it for the checks to see the current case.
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        hand.link->send(WireMessage::friendRequest(QString(), QStringLiteral("hub"), QString(), one.text, one.photo,
                                                   QString(), QStringLiteral("device:hand"), guestId));
        friendly.session.settle();
        ASSERT_TRUE(friendly.host().friendships().friendRequest());
        // The frame carries no name, so the name shown is the one the guest has as a participant.
        EXPECT_EQ(friendly.host().friendships().friendRequest()->name, "Hand");
        EXPECT_EQ(friendly.host().friendships().friendRequest()->text.size(), one.textSize);
        EXPECT_EQ(friendly.host().friendships().friendRequest()->photo, one.shown);
    }
    // Four requests came in but only the latest is still open, so one answer sends one reply. A
    // refusal keeps no record.
    friendly.host().friendships().answerFriendRequest(false);
    friendly.session.settle();
    ASSERT_EQ(countOf(hand, WireType::friendReply), 1);
    EXPECT_FALSE(WireReader(hand.framesOf(WireType::friendReply).first()).accepted());
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{});
}

// The id a friend exchange taught wins over the one the hello announced, as for the friendship.
TEST(SessionFriends, AParticipantGoesByTheLearnedIdElseTheAnnouncedOne) {
    const struct {
        const char* name;
        qint64 announced;
        // Without a value the guest sends no offer, and the host has only the id from the hello to
        // go by.
        std::optional<qint64> offered;
        qint64 expected;
    } cases[] = {
        {"learned", guestId, 11, 11},
        {"announced", guestId, std::nullopt, guestId},
        {"neither", 0, std::nullopt, 0},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        Friendly friendly({{"Hosty", hostId}});
        HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, one.announced);
        // An offer is enough to teach the id, though it makes no friend. In the first case the
        // hello said 9, the offer says 11, and 11 is the id used from then on.
        if (one.offered) hand.link->send(offerFrame(false, *one.offered));
        friendly.session.settle();
        ASSERT_EQ(friendly.host().participants().size(), 1);
        EXPECT_EQ(friendly.host().friendships().userIdOf(friendly.host().participants().first()), one.expected);
    }
}

TEST(SessionFriends, UnfriendingEndsItOnTheServiceAndLaterOffersMakeNoFriend) {
    Friendly friendly({{"Hosty", hostId}});
    HandGuest& hand = friendly.session.handGuest(QStringLiteral("Hand"), QStringLiteral("hand"), false, guestId);
    hand.link->send(offerFrame(true, guestId));
    friendly.session.settle();
    // A copy, so it can still be asked about after the friendship has ended.
    const Participant guest = friendly.host().participants().first();
    ASSERT_TRUE(friendly.host().friendships().isFriend(guest));

    // Unfriending is a coroutine that waits for the service, so it is started and watched while
    // the session settles. Its results are checked only once it is known to be done.
    auto ending = watch(friendly.host().friendships().unfriend(guest));
    friendly.session.settle();
    ASSERT_TRUE(ending->done);
    EXPECT_EQ(friendly.removed.value("Hosty"), QList<qint64>{guestId});
    EXPECT_FALSE(friendly.host().friendships().isFriend(guest));
    // The record loses both friend and onServer but stays, because it is what the next two frames
    // are checked against.
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:hand|9|unfriended"});

    // Unlike the table's row for someone unfriended, this goes through the controller, which also
    // asked the service to remove the id. The outcome is the same: no acceptance goes out and the
    // service is not asked to confirm again.
    hand.link->send(offerFrame(false, guestId));
    hand.link->send(offerFrame(true, guestId));
    friendly.session.settle();
    EXPECT_EQ(countOf(hand, WireType::friendAccept), 0);
    EXPECT_EQ(friendly.kept("Hosty"), QStringList{"device:hand|9|unfriended"});
    EXPECT_EQ(friendly.confirmed.value("Hosty"), QList<qint64>{guestId}) << "only the first time";
}

}  // namespace
}  // namespace velto
