#pragma once
// How far the shared transcript of each recording line has come: units done out of how many,
// whether this device works on it, whether it was stopped or paused for the battery, and
// whether it still moves. It learns from this device's piece loop and by polling the service
// while a line is on screen (5 s, doubling up to 60 s while nothing changes), remembers the
// totals and the stopped lines across restarts, and answers what a bubble or a menu shows.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/transcript_records.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QSet>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velto {

class Preferences;
class VideoCaptions;

// What a bubble's progress line or the message menu shows of a line's transcript.
struct TranscriptStatus {
    bool stopped = false;
    bool workingHere = false;
    std::optional<qint64> totalUnits{};
    qint64 doneCount = 0;
    qint64 unitSeconds = 60;
    std::optional<qint64> seconds{};
    QString transcript{};
    bool going = false;
    bool batteryPaused = false;
    std::optional<qint64> captionedSeconds{};
};

class TranscriptProgress : public Listenable {
    Q_OBJECT
public:
    using FetchTranscript = std::function<QCoro::Task<TranscriptState>(qint64 serverId)>;

    TranscriptProgress(Preferences& preferences, VideoCaptions& captions, FetchTranscript fetch);
    static TranscriptProgress& instance();

    QCoro::Task<> load();
    void watch(const ChatLine& line);
    void unwatch(qint64 serverId);
    void here(qint64 serverId, bool on);
    void started(qint64 serverId, qint64 total, std::optional<qint64> seconds, qint64 unit);
    void working(qint64 serverId, std::optional<qint64> unitIndex);
    void batteryPaused(qint64 serverId, bool on);
    void answered(qint64 serverId, const TranscriptState& soFar);
    bool stopped(qint64 serverId) const { return std::find(stopped_.begin(), stopped_.end(), serverId) != stopped_.end(); }
    void setStopped(qint64 serverId, bool on);
    bool doneHere(qint64 serverId) const;
    std::optional<TranscriptStatus> statusOf(const ChatLine& line) const;
    // The engine reset this line's transcript.
    void cleared(qint64 serverId);

private:
    struct Entry {
        std::optional<qint64> total{};
        std::set<qint64> doneUnits{};
        QString text{};
        std::optional<qint64> unit{};
        std::optional<qint64> seconds{};
        std::optional<qint64> working{};
        bool batteryPaused = false;
        bool asked = false;
        bool failed = false;
        bool startedHere = false;
        Timestamp touched{};
        int watchers = 0;
        std::optional<ChatLine> line{};
        Timer timer{};
        std::chrono::milliseconds interval{5000};
    };
    struct Remembered {
        bool done = false;
        std::optional<qint64> seconds{};
        qint64 total = 0;
        qint64 unit = 60;
    };

    QCoro::Task<> read();
    Entry& entryOf(qint64 serverId);
    void touch(Entry& entry) const;
    bool stale(const Entry& entry) const;
    bool allDone(const Entry& entry) const;
    bool rememberedDone(qint64 serverId) const;
    void remember(qint64 serverId, qint64 total, bool done);
    void storeRemembered();
    void storeStopped();
    void schedule(qint64 serverId, bool now = false);
    QCoro::Task<> ask(qint64 serverId);
    std::optional<TranscriptStatus> doneStatus(const Entry& entry, const ChatLine& line, const TranscriptStatus& base) const;

    Preferences& preferences_;
    VideoCaptions& captions_;
    FetchTranscript fetch_;
    SharedRun<void> loading_{true};
    std::vector<qint64> stopped_;  // oldest first
    QSet<qint64> workedHere_;
    std::map<qint64, Entry> entries_;
    std::vector<qint64> rememberedOrder_;  // oldest change first
    std::map<qint64, Remembered> remembered_;
};

}  // namespace velto
