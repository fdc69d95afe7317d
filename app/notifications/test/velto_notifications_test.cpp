/*
 * Checks the noticed list, the debug lines of notices, channel choice, payload choice and push
 * registration. The fixture gives each test its own preferences file in a temporary folder and a
 * clock that moves only when the test advances it, so ages can be checked to the millisecond.
 * Tasks are run to their end with waitFor, and failures inside them are seen through captured
 * debug lines, since the service does not pass them on.
 */
#include "notifications/src/velto_notifications.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velto;
using namespace std::chrono_literals;

namespace {

constexpr auto fourteenDays = std::chrono::milliseconds(1209600000);

class VeltoNotificationsTest : public ::testing::Test {
protected:
    QStringList noticed() { return prefs.getTextList(VeltoNotifications::noticedKey).value_or(QStringList()); }
    QString entry(const QString& key, Timestamp at) { return key + " " + QString::number(at.millis()); }

    // The hooks are static and shared by every instance, so what one test puts there would reach
    // the next if it were not put back.
    ScopedRestore<VeltoNotifications::Hooks> notificationHooks{VeltoNotifications::hooks};
    QTemporaryDir dir;
    VirtualTime time;
    // Members are made in the order they are declared: the file path needs `dir`, and
    // `notifications` holds a reference to `prefs`, so this order must stay.
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    VeltoNotifications notifications{prefs};
};

}  // namespace

// At exactly 1209600000 ms the age is not above the limit and m41 is still known; one millisecond
// later it is forgotten. The repeats in between must not renew its time, or the fifth check would
// fail. That check stores m41 afresh, which the last one sees.
TEST_F(VeltoNotificationsTest, FirstNoticeIsForgottenAfterFourteenDays) {
    EXPECT_TRUE(notifications.firstNotice("m41"));
    EXPECT_FALSE(notifications.firstNotice("m41"));
    EXPECT_TRUE(notifications.firstNotice("m42"));
    time.advance(fourteenDays);
    EXPECT_FALSE(notifications.firstNotice("m41"));
    time.advance(1ms);
    EXPECT_TRUE(notifications.firstNotice("m41"));
    EXPECT_FALSE(notifications.firstNotice("m41"));
}

TEST_F(VeltoNotificationsTest, NoticedListDropsStaleAndMalformedEntriesAndKeepsTheLast500) {
    const Timestamp now = Clock::nowUtc();
    // Each of these four fails a different way or step: one is a millisecond too old, "two parts
    // missing" splits into three, "soon" is not a number, and "a b" with its time makes three
    // parts again.
    QStringList stored{entry("old", now.plusMillis(-fourteenDays.count() - 1)), "two parts missing",
                       "m1 soon", "a b " + QString::number(now.millis())};
    for (int i = 0; i < 500; ++i) stored.append(entry("k" + QString::number(i), now));
    prefs.setTextList(VeltoNotifications::noticedKey, stored);

    EXPECT_TRUE(notifications.firstNotice("fresh"));
    const auto kept = noticed();
    // The four bad entries go, k0 to k499 and "fresh" make 501, and the cut to 500 takes k0 from
    // the front.
    ASSERT_EQ(kept.size(), 500);
    EXPECT_EQ(kept.first(), entry("k1", now));
    EXPECT_EQ(kept.last(), entry("fresh", now));
    EXPECT_FALSE(notifications.firstNotice("k1"));
    // k0 was cut, so it counts as new and goes in at the end, which pushes out k1. The k1 check
    // has to come before this line.
    EXPECT_TRUE(notifications.firstNotice("k0"));

    // A key with a blank never reads back as two parts, so it is always new.
    EXPECT_TRUE(notifications.firstNotice("a b"));
    // The first "a b" pushes out k2. This call drops that unreadable entry while reading, which
    // leaves 499, and adds it again, so the size is 500 without a cut.
    EXPECT_TRUE(notifications.firstNotice("a b"));
    EXPECT_EQ(noticed().size(), 500);
}

// `prefs` was made before `other` wrote to the same file, so m7 is found only because firstNotice
// reloads first.
TEST_F(VeltoNotificationsTest, FirstNoticeReadsWhatAnotherWriterLeft) {
    Preferences other(QDir(dir.path()).filePath("preferences.json"));
    other.setTextList(VeltoNotifications::noticedKey, {entry("m7", Clock::nowUtc())});
    EXPECT_FALSE(notifications.firstNotice("m7"));
}

TEST_F(VeltoNotificationsTest, EveryNoticeEndsInItsDebugLineHere) {
    DebugLineCapture lines;
    QCoro::waitFor(notifications.start());
    QCoro::waitFor(notifications.show("Ana", "hi", "chat:7"));
    NoticeOptions silent;
    silent.id = 70;
    silent.silent = true;
    QCoro::waitFor(notifications.show("Ana", "hi", "chat:7", silent));
    IncomingCallNotice call;
    call.id = 3;
    call.callerName = "Ana";
    QCoro::waitFor(notifications.showIncomingCall(call));
    QCoro::waitFor(notifications.cancel(3));
    // A push opened from its notice returns before show is called, so it adds no fifth line and
    // does not move the counter.
    QCoro::waitFor(notifications.showCarried("locate", {{"openedFromNotification", "true"}}, "request"));
    EXPECT_EQ(lines.lines(), QStringList({"notification: local notifications are not set up",
                                          "notification: local notifications are not set up",
                                          "incoming call notification: local notifications are not set up",
                                          "notification cancel: local notifications are not set up"}));
    // Only the first show took a number; the second brought its own id, 70. The number is used up
    // although handing the notice over failed.
    EXPECT_EQ(notifications.noticeCounter(), 1);
    EXPECT_FALSE(notifications.shownNatively("m1"));
}

TEST(NoticeChannel, OrdinarySilencedAndOwnSound) {
    EXPECT_EQ(NoticeChannel::of("chat", "Messages", false, std::nullopt), (NoticeChannel{"chat", "Messages", true}));
    // Silent wins over a sound of its own: the address given here leaves no trace in the channel.
    EXPECT_EQ(NoticeChannel::of("chat", "Messages", true, QString("content://bell")),
              (NoticeChannel{"chat_silent", "Messages (silenced)", false}));
    const auto bell = NoticeChannel::of("chat", "Messages", false, QString("content://bell"));
    EXPECT_TRUE(bell.id.startsWith("chat_sound_"));
    EXPECT_EQ(bell.name, "Messages (own sound)");
    EXPECT_TRUE(bell.sound);
    // The id must depend on the sound alone, so that the same sound finds its channel again and
    // another sound gets a different one.
    EXPECT_EQ(NoticeChannel::of("chat", "Messages", false, QString("content://bell")).id, bell.id);
    EXPECT_NE(NoticeChannel::of("chat", "Messages", false, QString("content://gong")).id, bell.id);
}

TEST(VeltoNotificationsPayloads, PayloadOfAndOpened) {
    EXPECT_EQ(VeltoNotifications::payloadOf({"open:c1", "answer:c1"}), "answer:c1");
    EXPECT_EQ(VeltoNotifications::payloadOf({"open:c1", "dismiss"}), "open:c1");
    EXPECT_EQ(VeltoNotifications::payloadOf({"chat:7", ""}), "chat:7");
    EXPECT_TRUE(VeltoNotifications::opened({{"openedFromNotification", "true"}}));
    EXPECT_FALSE(VeltoNotifications::opened({{"openedFromNotification", "TRUE"}}));
    EXPECT_FALSE(VeltoNotifications::opened({}));
}

TEST_F(VeltoNotificationsTest, RegistrationSendsEachPairOnceAndRetriesAfterAFailure) {
    QStringList sent;
    bool failNext = false;
    QString push = "p1";
    VeltoNotifications::hooks.deviceToken = [] { return QString("d1"); };
    VeltoNotifications::hooks.pushToken = [&push]() -> QCoro::Task<std::optional<QString>> {
        co_return QString(push);  // a copy: g++ 12 moves from a captured variable on co_return
    };
    VeltoNotifications::hooks.sendPushToken = [&](const QString& token, const QString& device) -> QCoro::Task<> {
        // Clears itself, so just one send fails and the call after it can succeed.
        if (failNext) {
            failNext = false;
            throw std::runtime_error("offline");
        }
        sent.append(token + "/" + device);
        co_return;
    };

    QCoro::waitFor(notifications.registerToken());
    EXPECT_TRUE(sent.isEmpty()) << "push messaging is not available";

    VeltoNotifications::hooks.available = true;
    DebugLineCapture lines;
    QCoro::waitFor(notifications.registerToken());
    // The pair "p1|d1" is already stored, so this call sends nothing.
    QCoro::waitFor(notifications.registerToken());
    push = "p2";
    failNext = true;
    QCoro::waitFor(notifications.registerToken());
    // The failed send left "p1|d1" in the preferences, so "p2|d1" still differs and is sent now.
    QCoro::waitFor(notifications.registerToken());
    EXPECT_EQ(sent, QStringList({"p1/d1", "p2/d1"}));
    EXPECT_EQ(lines.lines(), QStringList{"push register: offline"});
    EXPECT_EQ(prefs.getText(VeltoNotifications::tokenSentKey), QString("p2|d1"));
}
