// Device keys end to end: one test service and four client drivers, A1 and A2 (two devices of
// the member A), A3 (a third device of A that nobody approves) and B. Texts sealed on one device
// open on every listed device of the recipient and the sender and nowhere else; new devices
// join through an approval code or a key backup; a forged bundle, an older device list and a
// changed identity are refused.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

const QString lockedText = QStringLiteral("🔒 Locked for your other devices: it cannot be opened on this one.");

class DeviceKeysEndToEnd : public MembersFixture {
protected:
    // Another device of a member who has signed up elsewhere: its key state once it settled.
    KeyState signIn(DeviceDriver& device, const QString& name) {
        device.signIn(name, "pw of " + name);
        return device.keys();
    }
};

TEST_F(DeviceKeysEndToEnd, SealedTextsReachListedDevicesOnlyAndRefuseForgeriesNewIdentitiesAndRollbacks) {
    auto a1 = member("ana", Joined::signedUp);
    auto b = member("ben", Joined::signedUp);
    ASSERT_TRUE(a1 && b);
    const qint64 a = a1->userId();
    const qint64 bId = b->userId();
    EXPECT_TRUE(a1->keys().hasAccountKeys);

    const QString hello = a1->seal(bId, "hello ben");
    EXPECT_TRUE(hello.startsWith("BWE2E1 "));
    EXPECT_EQ(b->open(a, hello), "hello ben");

    // Two more devices of ana wait for approval.
    auto a2 = device();
    auto a3 = device();
    EXPECT_TRUE(signIn(*a2, "ana").needsApproval);
    EXPECT_TRUE(signIn(*a3, "ana").needsApproval);
    const QString a2Code = a2->approvalCode();
    ASSERT_TRUE(a2Code.startsWith("BWAPPROVE1 "));

    // ben slips his own bundle into the new device's queue: it is refused and dropped.
    b->forgeBundle(a2Code);
    const KeyState forged = a2->collect();
    EXPECT_FALSE(forged.kept);
    EXPECT_TRUE(forged.needsApproval);
    EXPECT_EQ(a2->open(a, hello), lockedText);

    // ana's first device approves it; it then opens what was sealed before it existed.
    EXPECT_FALSE(a1->approve(a2Code).failure);
    const KeyState collected = a2->collect();
    EXPECT_TRUE(collected.kept);
    EXPECT_FALSE(collected.needsApproval);
    EXPECT_EQ(a2->open(a, hello), "hello ben");
    EXPECT_EQ(a3->open(a, hello), lockedText);

    // A backup under ana's own PIN lets the third device in, with the right PIN only.
    a1->saveBackup("2468", true);
    const KeyState wrong = a3->restoreBackup("1357");
    EXPECT_EQ(wrong.failure, "That PIN doesn't open the backup.");
    EXPECT_FALSE(wrong.hasAccountKeys);
    const KeyState right = a3->restoreBackup("2468");
    EXPECT_FALSE(right.failure) << right.failure->toStdString();
    EXPECT_TRUE(right.hasAccountKeys);
    EXPECT_EQ(a3->open(a, hello), "hello ben");

    // ben starts again with a new identity: ana must accept it before she can seal for him.
    b->startAgain();
    a1->restart();
    EXPECT_EQ(a1->sealRefusal(bId, "still you?"),
              "sealed: This person's security key changed. Check it's really them, then accept it to send.");
    a1->acceptIdentity(bId);
    const QString accepted = a1->seal(bId, "welcome back");
    EXPECT_EQ(b->open(a, accepted), "welcome back");

    // ben sees ana's newest list; when the service hands him an older one he refuses it.
    b->restart();
    const QString toAna = b->seal(a, "hi ana");
    EXPECT_EQ(a3->open(bId, toAna), "hi ana");
    ASSERT_TRUE(service.control("/test/device-list/previous", Json{{"userId", a}}));
    b->restart();
    EXPECT_EQ(b->sealRefusal(a, "hi again"), "sealed: An old list of their devices was given.");
}

}  // namespace
}  // namespace velto
