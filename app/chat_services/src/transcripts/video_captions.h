#pragma once
// The caption cues shown over chat videos, by the line's server id: kept across runs (at most
// 200 lines), fetched from the service's transcript of the message when missing or stale, and
// spread over an edited transcript's words so captions always read as the transcript now does.
// Video notes always have captions; other videos and recordings once the member added them.
// One switch turns them all off. Nothing here fails to a caller: trouble is a debug line.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/transcript_records.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velto {

class Preferences;

class VideoCaptions : public Listenable {
    Q_OBJECT
public:
    using Cues = std::vector<TimedWords>;
    // The service's transcript record of a message.
    using FetchTranscript = std::function<QCoro::Task<TranscriptState>(qint64 serverId)>;
    struct Kept {
        qint64 coveredSeconds = 0;  // the latest cue end, in whole seconds
        QString transcript;
    };

    // `alsoLoad` starts whatever loads beside the captions (the transcript progress).
    VideoCaptions(Preferences& preferences, FetchTranscript fetch, std::function<void()> alsoLoad = {});
    static VideoCaptions& instance();

    QCoro::Task<> load();
    // What to draw over the line's video now; starts a fetch when the kept cues may be stale.
    std::optional<Cues> of(const ChatLine& line, bool played = false);
    // For saving, sharing and copying: the cues after loading and, when none are kept, fetching.
    QCoro::Task<std::optional<Cues>> cuesFor(ChatLine line);
    void put(qint64 serverId, const TranscriptState& soFar);
    void keep(qint64 serverId, const QString& transcript, Cues cues);
    void forget(qint64 serverId);
    std::optional<Kept> keptOf(qint64 serverId) const;
    bool shows(const ChatLine& line) const;
    bool on() const { return on_; }
    QCoro::Task<> setOn(bool on);
    QCoro::Task<> setAdded(qint64 serverId, bool added);

    // Keeps the cue times and spreads the transcript's words over the cues in proportion to the
    // words each held.
    static Cues retime(const Cues& cues, const QString& transcript);

private:
    struct Entry {
        Cues cues;
        QString transcript;
        // The cue texts as plain words, which each draw compares the line's transcript with.
        QString cueWords{};
    };
    struct Edited {
        Cues cues;
        QString words;
    };

    QCoro::Task<> read();
    void readKept(const QString& text);
    void storeKept();
    void fetch(qint64 serverId);
    std::optional<Cues> asEdited(qint64 serverId, const QString& transcript);
    std::optional<Cues> chosen(qint64 serverId, const QString& transcript);
    void setEntry(qint64 serverId, Entry entry);

    Preferences& preferences_;
    FetchTranscript fetch_;
    std::function<void()> alsoLoad_;
    SharedRun<void> loading_{true};
    bool on_ = true;
    QSet<qint64> added_;
    std::vector<qint64> keptOrder_;  // oldest first
    std::map<qint64, Entry> kept_;
    std::map<qint64, Timestamp> fetchedAt_;
    QSet<qint64> fetching_;
    std::map<qint64, Edited> edited_;
};

// A list of cues as the service and the stored document write them, sorted by start; elements
// that are not cues are skipped.
VideoCaptions::Cues parseCues(const Json& value);
VideoCaptions::Cues parseCues(const QList<Json>& values);

}  // namespace velto
