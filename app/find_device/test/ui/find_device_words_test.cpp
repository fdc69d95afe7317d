// The find-device page's rules and words without widgets: the order, the first pick and the
// seen-days filter, the pin's age, the ring and session countdowns, and the notes of ended asks.
#include "find_device/src/ui/find_device_words.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace find_words;

// One fixed instant is handed to each rule as the present, so ages and countdowns can be compared
// to the exact second.
const Timestamp kNow = Timestamp::fromMillis(1704067200000);

// An absent `seenSecondsAgo` leaves `lastSeenAt` unset, meaning never seen; 0 means seen at this
// very moment. The two sort and filter differently.
FoundDevice device(qint64 id, std::optional<qint64> seenSecondsAgo, QStringList commands = {}, bool thisOne = false) {
    FoundDevice made;
    made.deviceId = id;
    made.name = QStringLiteral("Device %1").arg(id);
    made.commands = commands;
    made.thisDevice = thisOne;
    if (seenSecondsAgo) made.lastSeenAt = kNow.plusSeconds(-*seenSecondsAgo);
    return made;
}

TEST(FindDeviceWords, OrderFirstPickAndTheSeenDaysFilter) {
    // This device leads whatever its age, the others follow with the latest seen first (50 s
    // before 100 s), and one never seen comes last: 3, 4, 1, 2.
    const QList<FoundDevice> listed = ordered({device(1, 100), device(2, std::nullopt, {"RING"}), device(3, 10, {}, true), device(4, 50)}, kNow);
    QList<qint64> ids;
    for (const FoundDevice& each : listed) ids << each.deviceId;
    EXPECT_EQ(ids, (QList<qint64>{3, 4, 1, 2}));
    // Device 2 is last in the list but the only other one with a command, so it wins over 4 and 1,
    // which offer none.
    EXPECT_EQ(firstPick(listed), 2) << "the first other device that rings or locates";
    // When no other device has a command, the first other one is taken. This device is not picked
    // even if it rings, so alone it gives no pick.
    EXPECT_EQ(firstPick({device(3, 0, {}, true), device(5, 10)}), 5);
    EXPECT_EQ(firstPick({device(3, 0, {"RING"}, true)}), std::nullopt);

    // Nothing stored falls back to 7 days, and anything below 1 is raised to 1, so a stored 0 or
    // -3 can't hide every device.
    const struct {
        std::optional<qint64> stored;
        int days;
    } stored[] = {{std::nullopt, 7}, {0, 1}, {-3, 1}, {3, 3}, {20, 20}};
    for (const auto& each : stored) EXPECT_EQ(seenDaysFrom(each.stored), each.days);

    const QList<FoundDevice> all{device(1, 86400 * 2), device(2, 86400 * 2), device(3, 86400 * 9, {}, true), device(4, std::nullopt)};
    // With a limit of 1 day, devices 1 and 2 (two days) and 3 (nine days) are all too old. Device
    // 3 stays as this device and 2 as the ticked one; 1 and the never-seen 4 drop out.
    EXPECT_EQ(shown(all, {2}, 1, kNow).size(), 2) << "this device and the ticked one";
    EXPECT_EQ(shown(all, {}, 3, kNow).size(), 3);
    // At 15 even device 4 is listed, which no age limit could allow since it has no age. A value
    // this high works as no limit, in line with the "All devices" title for 20.
    EXPECT_EQ(shown(all, {}, 15, kNow).size(), 4);
    EXPECT_EQ(shown(all, {}, 20, kNow).size(), 4);
    EXPECT_EQ(seenTitle(1), "Seen in the last day");
    EXPECT_EQ(seenTitle(14), "Seen in the last 14 days");
    EXPECT_EQ(seenTitle(20), "All devices");
}

TEST(FindDeviceWords, PinsCountdownsAndSessions) {
    FoundDevice placed = device(1, 7200);
    placed.location = DevicePlace{52.5, 13.4, std::nullopt, std::nullopt};
    EXPECT_EQ(pinTime(placed), kNow.plusSeconds(-7200)) << "a place without a time takes the last-seen time";
    // An age of exactly 3600 s still counts as fresh and 3660 s doesn't. A pin with no time at all
    // is never fresh.
    EXPECT_TRUE(pinFresh(kNow.plusSeconds(-3600), kNow));
    EXPECT_FALSE(pinFresh(kNow.plusSeconds(-3660), kNow));
    EXPECT_FALSE(pinFresh(std::nullopt, kNow));

    FindAsk ring;
    ring.command = QStringLiteral("RING");
    ring.status = QStringLiteral("running");
    // A ring without a start time gets the full 120 s. Started 45 s ago it has 75 s left, shown as
    // 1:15. The result stays within 0 to 120: 500 s ago gives 0, and a start 30 s ahead, as from a
    // device whose clock runs fast, gives 120 and not 150.
    EXPECT_EQ(ringLeft(ring, kNow), 120);
    ring.startedAt = kNow.plusSeconds(-45);
    EXPECT_EQ(ringingTitle(ring, "Phone", kNow), "Ringing at full volume · 1:15 left");
    ring.startedAt = kNow.plusSeconds(-500);
    EXPECT_EQ(ringLeft(ring, kNow), 0);
    ring.startedAt = kNow.plusSeconds(30);
    EXPECT_EQ(ringLeft(ring, kNow), 120);

    EXPECT_EQ(countdown(kNow.plusSeconds(150), kNow), "2:30 left");
    // Minutes don't roll over into hours, so 5400 s reads 90:00.
    EXPECT_EQ(countdown(kNow.plusSeconds(90 * 60), kNow), "90:00 left");
    EXPECT_EQ(countdown(kNow.plusSeconds(-5), kNow), "0:00 left");
    LocateRequest session;
    session.ownerName = QStringLiteral("Sam");
    // No expiry counts as the full 60 minutes, and a later expiry is capped there: 90 minutes
    // ahead still reads 60. A past one gives 0.
    EXPECT_EQ(sessionMinutesLeft(session, kNow), 60);
    session.expiresAt = kNow.plusSeconds(90 * 60);
    EXPECT_EQ(sessionTitle(session, kNow), "Sam's devices · 60 minutes left");
    session.expiresAt = kNow.plusSeconds(-60);
    EXPECT_EQ(sessionMinutesLeft(session, kNow), 0);
}

TEST(FindDeviceWords, TheNotesOfEndedAsks) {
    const auto ask = [](const char* command, const char* status, Json result = Json::object(), std::optional<QString> error = std::nullopt) {
        FindAsk made;
        made.command = command;
        made.status = status;
        made.result = std::move(result);
        made.error = error;
        return made;
    };
    // The expected text is built with the same `clock` function, so the case holds in whatever
    // time zone the test runs.
    const QString clockNow = clock(kNow);
    // A failed ask shows its own error text if it has one, else a sentence with the device's name,
    // and its note carries false. An expired ask and a finished LISTEN give no note here.
    const struct {
        FindAsk ask;
        std::optional<Note> note;
    } cases[] = {
        {ask("LOUD_PING", "done"), Note{"Loud Ping: one dong played on Phone."}},
        {ask("LOCATE", "done"), Note{"Location: updated just now."}},
        {ask("BATTERY", "done", Json{{"percent", 80}, {"charging", false}}), Note{"Battery: 80%, not charging, as of " + clockNow + "."}},
        {ask("PHOTO_BACK", "done"), Note{"Back camera photo: taken just now."}},
        {ask("LOCATE", "failed"), Note{"Phone could not do it.", false}},
        {ask("LOCATE", "failed", Json(), QStringLiteral("No fix")), Note{"No fix", false}},
        {ask("LOCATE", "expired"), std::nullopt},
        {ask("LISTEN", "done"), std::nullopt},
    };
    for (const auto& each : cases) EXPECT_EQ(endedNote(each.ask, "Phone", kNow), each.note) << each.ask.command.toStdString();
    // 400 ms is told as 1 second, so an answer never reads as taking 0 seconds.
    EXPECT_EQ(pingNote(std::chrono::milliseconds(400)), "Online: answered the silent ping in 1 seconds. Nothing showed or sounded on it.");
    EXPECT_EQ(clips(1), "1 clip");
    EXPECT_EQ(listenStoppedNote(0), "Listening stopped. 0 clips received.");

    FoundDevice phone = device(1, 0);
    phone.app = QStringLiteral("zavevid");
    FindAsk pending = ask("LISTEN", "pending");
    EXPECT_EQ(listeningWords(phone, pending, kNow.plusSeconds(-29), 0, false, kNow).first, "Velto One isn't open on the phone yet");
    FindAsk running = ask("LISTEN", "running");
    // 400 s have passed since the start, but the time shown stops at the 300 s limit, hence 5:00
    // of 5:00.
    EXPECT_EQ(listeningWords(phone, running, kNow.plusSeconds(-400), 1, false, kNow),
              std::make_pair(QString("Listening · 5:00 of 5:00"), QString("1 clip received. A notice shows on the phone the whole time.")));
}

}  // namespace
}  // namespace velto
