/*
 * Runs several fake devices against one fake key service on a virtual clock and checks who can
 * read a sealed text and what the others see instead. A started device either publishes the first
 * list of its account or waits until a listed device approves it. Texts then go from lockFor() on
 * one device through receive() or prepare() on another to open(), which answers at once with the
 * text or with a fixed sentence. The tests steer the outcome by changing the service's lists and
 * by moving the clock past the 120 s for which a device reuses a list.
 */
#include "e2e/src/device_keys.h"
#include "e2e/test/device_keys_fakes.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::FakeDevice;
using test::FakeKeyService;
using test::wait;

using test::alice;
using test::bob;

// Runs the task and turns its failure into text; an empty string means that it threw nothing, and
// its result is dropped. DeviceKeysError is caught first so that its sentence is what gets
// compared.
template <typename T>
QString failureOf(QCoro::Task<T>&& task) {
    try {
        wait(std::move(task));
    } catch (const DeviceKeysError& e) {
        return e.sentence();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A1 (the first device of alice), B1 (bob's), and room for more devices.
class DeviceKeysTest : public ::testing::Test {
protected:
    // The devices are held by pointer, so the references given out stay valid when the vector
    // grows.
    FakeDevice& device(qint64 user, qint64 id) {
        devices.push_back(std::make_unique<FakeDevice>(service, user, id));
        devices.back()->start();
        return *devices.back();
    }
    // Approves a new device of alice from a1 and lets it collect its bundle.
    void approve(FakeDevice& from, FakeDevice& fresh) {
        // The ASSERTs end this helper only; the calling test goes on after a failure. An approver
        // without an approval code of its own passes an empty text.
        ASSERT_EQ(wait(from.keys.approval().approve(from.keys.approval().approvalCode() ? fresh.keys.approval().approvalCode()->encode() : "")),
                  std::nullopt);
        ASSERT_TRUE(wait(fresh.keys.approval().collect()));
        // Both devices finish their background work, so the next step of a test doesn't run into
        // it.
        from.settle();
        fresh.settle();
    }
    std::optional<SignedDeviceList> listOf(qint64 user) {
        return SignedDeviceList::fromJson(json::parse(service.lists[user].toUtf8()).value_or(Json()));
    }

    // The order matters: members are destroyed in reverse, so the devices go first, then the
    // service and the clock they use.
    VirtualTime time;
    FakeKeyService service;
    std::vector<std::unique_ptr<FakeDevice>> devices;
};

TEST_F(DeviceKeysTest, FirstDevicePublishesItselfAndASecondOneWaitsForApproval) {
    FakeDevice& a1 = device(alice, 1);
    auto list = listOf(alice);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->version, 1);
    EXPECT_EQ(list->devices, (PublicKeyMap{{"1", a1.keys.identity().devicePair()->publicKey()}}));
    EXPECT_TRUE(list->retired.empty());
    ASSERT_TRUE(a1.keys.identity().checkCode());
    EXPECT_TRUE(QRegularExpression("^\\d{5} \\d{5} \\d{5} \\d{5}$").match(*a1.keys.identity().checkCode()).hasMatch());
    EXPECT_FALSE(a1.keys.identity().needsApproval());

    FakeDevice& a2 = device(alice, 2);
    EXPECT_TRUE(a2.keys.identity().needsApproval());
    EXPECT_FALSE(a2.keys.identity().accountKeys());
    // Handing in a device key and being listed are separate: the service holds keys of both
    // devices while the list still names one.
    EXPECT_EQ(service.deviceKeys[alice].size(), 2u);
    EXPECT_EQ(listOf(alice)->devices.size(), 1u);
}

TEST_F(DeviceKeysTest, SecondFirstListAnswered409WaitsForApproval) {
    device(alice, 2);
    // Another first device that did not see that list yet.
    service.hiddenLists.insert(alice);
    FakeDevice& a1 = device(alice, 1);
    EXPECT_TRUE(a1.keys.identity().needsApproval());
    EXPECT_FALSE(a1.keys.identity().accountKeys());
    EXPECT_FALSE(a1.keys.identity().keyProblem());
}

TEST_F(DeviceKeysTest, TextSealedForAMemberOpensOnTheirDevicesAndTheSendersOnly) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    FakeDevice& a2 = device(alice, 2);
    approve(a1, a2);
    FakeDevice& stranger = device(bob, 9);  // not in bob's list

    const QString sealed = wait(a1.keys.lockFor(bob, "hello bob"));
    // The sender's own devices 1 and 2 are included, so alice can read back what she sent. Device
    // 9 is left out because bob's list, published by device 5, doesn't name it.
    EXPECT_EQ(VeltoE2e::lockedFor(sealed), (std::set<QString>{"1", "2", "5"}));
    for (FakeDevice* reader : {&b1, &a2, &a1}) {
        reader->receive(sealed);
        EXPECT_EQ(reader->keys.open(sealed), "hello bob");
        EXPECT_EQ(reader->keys.open(sealed, alice), "hello bob");
        // The second argument is the sender the caller expects. The text is really from alice, so
        // naming bob gives the unproved text although this device can unlock it.
        EXPECT_EQ(reader->keys.open(sealed, bob), DeviceKeys::unprovedText);
    }
    stranger.receive(sealed);
    EXPECT_EQ(stranger.keys.open(sealed), DeviceKeys::lockedText);
    EXPECT_EQ(b1.keys.open("plain"), "plain");
    EXPECT_EQ(b1.keys.openWithin("Fwd: " + sealed), "Fwd: hello bob");
    // After "Fwd: " the sealed part is replaced by its text, but a text with this beginning comes
    // back unchanged, sealed part and all.
    EXPECT_EQ(b1.keys.openWithin("BWGRP1 x " + sealed), "BWGRP1 x " + sealed);
}

TEST_F(DeviceKeysTest, ChangedIdentityIsRefusedUntilAcceptedAndOldListsAreRefused) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    // This first seal lets a1 get to know bob's identity; without it there would be nothing for
    // the new one to differ from.
    wait(a1.keys.lockFor(bob, "first"));

    wait(b1.keys.identity().startAgain());
    b1.settle();
    // Moves past the 120 s of reuse, so that a1 fetches bob's list again and meets the new
    // identity.
    time.advance(121s);
    EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "again")), IdentityChanged().sentence());
    EXPECT_EQ(a1.keys.identity().changedIdentities(), std::set<qint64>{bob});
    EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "again")), IdentityChanged().sentence());  // not cached
    wait(a1.keys.identity().acceptNewIdentity(bob));
    EXPECT_TRUE(a1.keys.identity().changedIdentities().empty());
    const QString sealed = wait(a1.keys.lockFor(bob, "accepted"));
    b1.receive(sealed);
    EXPECT_EQ(b1.keys.open(sealed), "accepted");
    // Both sides have to work out the same number, or comparing it would prove nothing.
    EXPECT_EQ(wait(a1.keys.identity().safetyNumberWith(bob)), wait(b1.keys.identity().safetyNumberWith(alice)));

}

TEST_F(DeviceKeysTest, LowerVersionThanSeenIsRefused) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    // Keeps the text of version 1, to be put back once a1 has seen version 2.
    const QString v1 = service.lists[bob];
    FakeDevice& b2 = device(bob, 6);
    approve(b1, b2);  // bob's list is now version 2
    wait(a1.keys.lockFor(bob, "sees version 2"));
    service.lists[bob] = v1;
    time.advance(121s);
    EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "x")), "An old list of their devices was given.");
    // An old list is refused for its version alone and must not be reported as a changed identity,
    // which the user could accept.
    EXPECT_TRUE(a1.keys.identity().changedIdentities().empty());
}

TEST_F(DeviceKeysTest, SealingForAMemberWithoutAListFetchesTwiceThenFails) {
    FakeDevice& a1 = device(alice, 1);
    const int before = service.count("deviceList");
    EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "x")), CannotLockFor().sentence());
    // A missing list is asked for a second time before the seal fails.
    EXPECT_EQ(service.count("deviceList") - before, 2);
    // Lists, and their absence, are reused for 120 s.
    const QString mine = wait(a1.keys.lockFor(alice, "note to self"));
    const int cached = service.count("deviceList");
    wait(a1.keys.lockFor(alice, "again"));
    EXPECT_EQ(service.count("deviceList"), cached);
    // The limit is exclusive: a list exactly 120 s old is fetched again, once.
    time.advance(120s);
    wait(a1.keys.lockFor(alice, "again"));
    EXPECT_EQ(service.count("deviceList"), cached + 1);
    EXPECT_EQ(VeltoE2e::lockedFor(mine), std::set<QString>{"1"});
    // lockForMany seals for no one rather than leave bob out; once he has a list, for both.
    EXPECT_EQ(failureOf(a1.keys.lockForMany({bob, alice}, "many")), CannotLockFor().sentence());
    // The clock doesn't move here, yet bob's new list is found, since an absent list is asked for
    // again before the seal gives up.
    device(bob, 5);
    EXPECT_EQ(VeltoE2e::lockedFor(wait(a1.keys.lockForMany({bob, alice}, "many"))), (std::set<QString>{"1", "5"}));
}

TEST_F(DeviceKeysTest, SealingWaitsForTheKeyAtMostTwentySeconds) {
    // The device isn't started, so it has no account yet and the first seal fails at once. watch()
    // below gives it one, with the store already hanging.
    FakeDevice a1(service, alice, 1);
    EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "x")), "Not signed in.");
    a1.store.hang();
    a1.keys.identity().watch([&a1] { return a1.account; });
    bool done = false;
    QString failure;
    // The coroutine reads its captures through this lambda after the call has returned, so the
    // lambda has to be a named variable that outlives it.
    auto watcher = [&]() -> QCoro::Task<> {
        try {
            auto sealing = a1.keys.lockFor(bob, "x");
            co_await sealing;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    };
    auto watching = watcher();
    time.advance(5999ms);  // the store gives up on the read after 3 s, then on the write
    EXPECT_FALSE(done);
    // 3 s for the read and 3 s for the write end at exactly 6000 ms: nothing is done at 5999 ms,
    // and this last millisecond finishes it.
    time.advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(failure, "This device has no key yet.");
    ASSERT_TRUE(a1.keys.identity().keyProblem());
    time.advance(6s);  // the check started again by the failed seal fails the same way
    EXPECT_EQ(a1.keys.runningInBackground(), 0);
    // The problem isn't final: once the store answers, retryKey() gets the device its keys without
    // a new start.
    a1.store.answerNormally();
    wait(a1.keys.identity().retryKey());
    a1.settle();
    EXPECT_FALSE(a1.keys.identity().keyProblem());
    EXPECT_TRUE(a1.keys.identity().accountKeys());
}

TEST_F(DeviceKeysTest, PrepareSkipsBundlesAndProvesEachBodyOnce) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    const QString sealed = wait(a1.keys.lockFor(bob, "twice"));
    const QString inBundle = wait(a1.keys.lockFor(bob, "in a bundle"));
    const int lists = service.count("deviceList");
    // The sealed text is there twice, once alone and once inside other text, and must cost one
    // fetch of the list. What lies under "bundle" is passed over, so it stays locked below.
    wait(b1.keys.prepare(Json{{"a", sealed.toStdString()},
                             {"b", Json::array({("see " + sealed).toStdString()})},
                             {"bundle", Json{{"deep", inBundle.toStdString()}}}}));
    EXPECT_EQ(service.count("deviceList") - lists, 1);
    EXPECT_EQ(b1.keys.open(sealed), "twice");
    EXPECT_EQ(b1.keys.open(inBundle), DeviceKeys::lockedText);
}

// A friend can nest a field of a line as deep as the service lets through: the walk for sealed
// texts neither overflows the stack nor misses the body beside it.
TEST_F(DeviceKeysTest, PrepareOpensTheBodyBesideAFieldNestedFortyThousandDeep) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    const QString sealed = wait(a1.keys.lockFor(bob, "beside a deep place"));
    // An object and a list on each of 20,000 steps: 40,000 levels.
    std::string deep;
    // Two steps would give {"a":[{"a":[1]}]}: each opens an object and a list, and the second loop
    // closes them in the opposite order.
    for (int i = 0; i < 20000; ++i) deep += R"({"a":[)";
    deep += '1';
    for (int i = 0; i < 20000; ++i) deep += "]}";
    const std::string text = R"({"messages":[{"body":")" + sealed.toStdString() + R"(","location":)" + deep + "}]}";
    std::optional<Json> answer = json::parse(QByteArray::fromStdString(text));
    ASSERT_TRUE(answer);
    // Moved in, so that the 40,000 levels aren't copied on the way.
    wait(b1.keys.prepare(std::move(*answer)));
    EXPECT_EQ(b1.keys.open(sealed), "beside a deep place");
}

// Bodies of megabytes are decoded on the thread pool and read decoded from there on: two of
// them in one answer still open each to its own text.
TEST_F(DeviceKeysTest, PrepareOpensLargeBodiesEachToItsOwnText) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    // Different letters make a mix-up of the two bodies show.
    const QString first = QString(1'500'000, u'f');
    const QString second = QString(1'500'000, u's');
    const QString sealedFirst = wait(a1.keys.lockFor(bob, first));
    const QString sealedSecond = wait(a1.keys.lockFor(bob, second));
    wait(b1.keys.prepare(Json::array({sealedFirst.toStdString(), sealedSecond.toStdString()})));
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print megabytes on a failure.
    EXPECT_TRUE(b1.keys.open(sealedFirst) == first);
    EXPECT_TRUE(b1.keys.open(sealedSecond) == second);
}

TEST_F(DeviceKeysTest, ProofThatFailsInTransportFailsTwiceThenShowsUnproved) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    const QString sealed = wait(a1.keys.lockFor(bob, "proof"));
    service.unreachableLists.insert(alice);
    DebugLineCapture lines;
    // The first two attempts pass the transport error on, so the caller can try again. The third
    // ends without an error and leaves the text shown as unproved.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(failureOf(b1.keys.prepare(Json(sealed.toStdString()))), "127.0.0.1 can't be reached.");
    EXPECT_EQ(failureOf(b1.keys.prepare(Json(sealed.toStdString()))), QString());
    EXPECT_EQ(b1.keys.open(sealed), DeviceKeys::unprovedText);
    service.unreachableLists.clear();
    // Unproved isn't final either: with the list within reach, receiving the same text again
    // proves it.
    b1.receive(sealed);
    EXPECT_EQ(b1.keys.open(sealed), "proof");
}

TEST_F(DeviceKeysTest, UnlistedSendingDeviceShowsTheUnapprovedText) {
    device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    FakeDevice& a2 = device(alice, 2);  // waits for approval, not listed
    // The claim is signed with the real pair of device 2, so what is wrong is just that alice's
    // list doesn't name it.
    LockSender claimed{alice, "2", *a2.keys.identity().devicePair()};
    const QString sealed = VeltoE2e::lockText("from an unapproved device", {{"5", b1.keys.identity().devicePair()->publicKey()}},
                                              claimed);
    const int lists = service.count("deviceList");
    b1.receive(sealed);
    // The list is fetched a second time before the sender counts as unapproved.
    EXPECT_EQ(service.count("deviceList") - lists, 2);
    EXPECT_EQ(b1.keys.open(sealed), DeviceKeys::unapprovedText);
}

TEST_F(DeviceKeysTest, ABodyThatOpensWithNoKeyWritesOneLineHoweverManyKeysItTried) {
    FakeDevice& a1 = device(alice, 1);
    wait(a1.keys.identity().startWithNewKey());  // device 1 now holds a current and a retired pair
    a1.settle();
    // Addressed to device 1 but sealed for another key, so a1 takes it as its own and fails with
    // both of its pairs.
    const QString sealed = VeltoE2e::lockText("for a key this device never had",
                                              {{"1", DeviceKeyPair::generate().publicKey()}}, test::newSender(bob, "5"));
    DebugLineCapture lines;
    a1.receive(sealed);
    EXPECT_EQ(a1.keys.open(sealed), DeviceKeys::lockedText);
    EXPECT_EQ(lines.lines().filter("open").size(), 1) << lines.lines().join(u'\n').toStdString();
}

// A blank value in secure storage is none: here a blank record of bob's identity, which would
// otherwise read as an identity that changed.
TEST_F(DeviceKeysTest, BlankSecureValuesReadAsNone) {
    for (const QString& blank : {QStringLiteral(" "), QStringLiteral("\t\n "), QStringLiteral(" null ")}) {
        // Each blank value gets a service and devices of its own, so nothing seen in one round is
        // remembered in the next.
        FakeKeyService keys;
        FakeDevice a1(keys, alice, 1);
        a1.start();
        FakeDevice b1(keys, bob, 5);
        b1.start();
        // Written before the first seal, which is when a1 looks up what it knows of bob. The name
        // holds the reader's id first, then the other member's.
        wait(a1.store.write(QStringLiteral("velto_e2e.seen.%1.%2").arg(alice).arg(bob), blank));
        EXPECT_EQ(failureOf(a1.keys.lockFor(bob, "hello")), QString()) << blank.toStdString();
        EXPECT_TRUE(a1.keys.identity().changedIdentities().empty()) << blank.toStdString();
    }
}

TEST(DeviceKeysTexts, IsUnreadableKnowsTheFiveFixedTextsOnly) {
    // These two wordings differ from each other in the settings place they name, and both have to
    // be recognised along with the three constants.
    const QString older1 = QStringLiteral(
        "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
        "device (Settings, Approve this device).");
    const QString older2 = QStringLiteral(
        "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
        "device (Settings, Locked messages).");
    for (const QString& text :
         {DeviceKeys::lockedText, DeviceKeys::unprovedText, DeviceKeys::unapprovedText, older1, older2})
        EXPECT_TRUE(DeviceKeys::isUnreadable(text)) << text.toStdString();
    // The whole text has to match: a single full stop more makes it an ordinary message.
    EXPECT_FALSE(DeviceKeys::isUnreadable(DeviceKeys::lockedText + "."));
    EXPECT_FALSE(DeviceKeys::isUnreadable("hello"));
}

}  // namespace
}  // namespace velto
