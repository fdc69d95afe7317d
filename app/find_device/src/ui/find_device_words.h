#pragma once
// What the find-device page says and decides without widgets: the order and filter of the
// device list, the facts of a card, the notes a finished command leaves, the ring and session
// countdowns and the listening panel's words. The page and its tests read them from here.
#include "find_device/src/find_records.h"
#include "find_device/src/locate_zavevid.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <optional>

namespace velto::find_words {

inline constexpr int allDays = 15;
inline constexpr int ringSeconds = 120;
inline constexpr int listenCapSeconds = 300;
inline constexpr int appNotOpenSeconds = 28;

// One line under a card: its text, and whether it tells of a success.
struct Note {
    QString text;
    bool ok = true;
    bool operator==(const Note&) const = default;
};

// The name of one of the suite's apps by its key; none for any other key.
std::optional<QString> appName(const QString& key);
// The app's name, or "The app".
QString appNameOr(const FoundDevice& device);

// When the device counts as seen: now for this device, else its last-seen time, else 1970.
Timestamp seenOf(const FoundDevice& device, Timestamp now);
// The listed devices without web ones, newest seen first.
QList<FoundDevice> ordered(QList<FoundDevice> devices, Timestamp now);
// The device ticked on first load: the first other one that rings or locates, else the first
// other one.
std::optional<qint64> firstPick(const QList<FoundDevice>& devices);
// The stored seen-days value as the page uses it: a value below the slider's lowest step reads
// as that step.
int seenDaysFrom(std::optional<qint64> stored);
QList<FoundDevice> shown(const QList<FoundDevice>& devices, const QSet<qint64>& ticked, int seenDays, Timestamp now);
QString seenTitle(int seenDays);
QString seenStep(int value);

// "This device", or the device's presence, place age and find state.
QString lineOf(const FoundDevice& device, Timestamp now);
QString titleLine(const FoundDevice& device);
QString placeFact(const FoundDevice& device, const std::optional<QString>& address, Timestamp now);
QString lastSeenFact(const FoundDevice& device, Timestamp now);
QString batteryFact(const FoundDevice& device, Timestamp now);

// "Today, 9:41", "Yesterday, 9:41", or the short month and day.
QString dateTime(Timestamp at, Timestamp now);
QString clock(Timestamp at);
// "<lat>,<lon>" in full decimals: which place an address was looked up for.
QString addressKey(const DevicePlace& place);
// The time a device's pin tells, and whether it is at most an hour old.
std::optional<Timestamp> pinTime(const FoundDevice& device);
bool pinFresh(std::optional<Timestamp> at, Timestamp now);

// Seconds a running ring has left, within 0..120.
int ringLeft(const FindAsk& ask, Timestamp now);
// "m:ss".
QString minutesSeconds(int seconds);
QString ringingTitle(const FindAsk& ask, const QString& title, Timestamp now);
QString ringingText(const FindAsk& ask);

// What a command the service refused leaves on the card.
QString sendFailure(std::exception_ptr error, const QString& title);
QString listenFailure(std::exception_ptr error, const QString& title);
// The note of a command asked with wait.
QString waitNote(const QString& command);
// The note a finished ask leaves; none for a status or command that leaves nothing. Expired
// asks leave the can't-reach panel instead.
std::optional<Note> endedNote(const FindAsk& ask, const QString& title, Timestamp now);
QString photoWaitNote(const FoundDevice& device);
QString pingNote(std::optional<std::chrono::milliseconds> answeredIn);

// "<n> clip" or "<n> clips".
QString clips(int count);
QString listenEndNote(const FindAsk& ask, const FoundDevice& device, int clipCount);
QString listenStoppedNote(int clipCount);
// The bold line and the text of the listening panel.
std::pair<QString, QString> listeningWords(const FoundDevice& device, const std::optional<FindAsk>& ask,
                                           std::optional<Timestamp> started, int clipCount, bool playing, Timestamp now);

// Whole minutes until the session ends, within 0..60; 60 without an end.
int sessionMinutesLeft(const LocateRequest& request, Timestamp now);
QString sessionTitle(const LocateRequest& request, Timestamp now);
QString sessionText(const LocateRequest& request);
// "<m>:<ss> left" of a countdown, never below 0.
QString countdown(Timestamp endsAt, Timestamp now);
// The approvals answered yes, joined with " and ".
QString approvedNames(const LocateRequest& request);

}  // namespace velto::find_words
