/*
 * Keeps one entry per recording line and turns it into the status a view shows. Answers from
 * polling and from this device's uploads meet in answered(), which updates the captions, the entry
 * and the remembered totals; statusOf() reads them without changing anything. Polling is a chain:
 * watch() schedules an ask, and an ask schedules the next one, until the line is done, stale or
 * unwatched. Remembered totals and stopped lines come from the preferences through load(), which
 * watch() awaits before its first ask.
 */
#include "chat_services/src/transcripts/transcript_progress.h"

#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

using namespace std::chrono_literals;

namespace {

const QString progressKey = QStringLiteral("velto_chat.transcript_progress");
const QString stoppedKey = QStringLiteral("velto_chat.transcript_stopped");
// Limits both the remembered totals and the stopped lines; beyond it the oldest go first.
constexpr size_t keptLines = 300;
constexpr qint64 staleSeconds = 600;
constexpr std::chrono::milliseconds firstInterval = 5s;
constexpr std::chrono::milliseconds longestInterval = 60s;

qint64 ageSeconds(const ChatLine& line) { return (Clock::nowUtc().micros() - line.at.micros()) / 1000000; }

bool isVideoNote(const ChatLine& line) {
    return line.attachment && line.attachment->name.startsWith(QLatin1String("video-message-"));
}

}  // namespace

TranscriptProgress::TranscriptProgress(Preferences& preferences, VideoCaptions& captions, FetchTranscript fetch)
    : preferences_(preferences), captions_(captions), fetch_(std::move(fetch)) {}

TranscriptProgress& TranscriptProgress::instance() {
    // Made on first use and not deleted, so no timer or signal meets a destroyed object at exit.
    // The engine's signal is connected here, so an instance built through the constructor does not
    // listen to it.
    static TranscriptProgress* progress = [] {
        auto* made = new TranscriptProgress(Preferences::instance(), VideoCaptions::instance(),
                                            [](qint64 serverId) { return VeltoChat::instance().transcripts().soFar(serverId); });
        connect(&VeltoChat::instance(), &VeltoChat::transcriptCleared, made, &TranscriptProgress::cleared);
        return made;
    }();
    return *progress;
}

QCoro::Task<> TranscriptProgress::load() { return loading_.run([this] { return read(); }); }

QCoro::Task<> TranscriptProgress::read() {
    for (const QString& id : preferences_.getTextList(stoppedKey).value_or(QStringList())) {
        bool ok = false;
        const qint64 serverId = id.toLongLong(&ok);
        // A line stopped before this read ran is already in the list and keeps its place.
        if (ok && !stopped(serverId)) stopped_.push_back(serverId);
    }
    if (const auto text = preferences_.getText(progressKey)) {
        const auto document = json::parse(text->toUtf8());
        if (!document) debugLine(QStringLiteral("transcript progress: the remembered totals are not JSON"));
        else if (document->is_object()) {
            for (const auto& [id, value] : document->items()) {
                bool ok = false;
                const qint64 serverId = QString::fromStdString(id).toLongLong(&ok);
                const auto total = json::integer(value, "t");
                // A total learned before this read wins over the stored one. A value without a
                // total is dropped, since the record cannot say how far the line is without it.
                if (!ok || !value.is_object() || !total || remembered_.contains(serverId)) continue;
                rememberedOrder_.push_back(serverId);
                remembered_[serverId] = Remembered{json::flag(value, "d"), json::integer(value, "s"), *total,
                                                   json::integer(value, "u").value_or(60)};
            }
        }
    }
    emit changed();
    co_return;
}

// Makes the entry when there is none, starting from the remembered total, unit and length. Map
// nodes stay in place, so the reference holds while other lines are added.
TranscriptProgress::Entry& TranscriptProgress::entryOf(qint64 serverId) {
    const auto found = entries_.find(serverId);
    if (found != entries_.end()) return found->second;
    Entry& entry = entries_[serverId];
    // A default time would make the new entry stale at once.
    entry.touched = Clock::nowUtc();
    if (const auto kept = remembered_.find(serverId); kept != remembered_.end()) {
        entry.total = kept->second.total;
        entry.unit = kept->second.unit;
        entry.seconds = kept->second.seconds;
    }
    return entry;
}

void TranscriptProgress::touch(Entry& entry) const { entry.touched = Clock::nowUtc(); }

// Stale means ten minutes without movement: touched at 12:00:00, an entry is stale just after
// 12:10:00. One that is being worked on or is paused for the battery does not go stale.
bool TranscriptProgress::stale(const Entry& entry) const {
    return !entry.working && !entry.batteryPaused && entry.touched.plusSeconds(staleSeconds) < Clock::nowUtc();
}

// Without a total nothing counts as done. The test is on how many units are done, not on which.
bool TranscriptProgress::allDone(const Entry& entry) const {
    return entry.total && qint64(entry.doneUnits.size()) >= *entry.total;
}

bool TranscriptProgress::rememberedDone(qint64 serverId) const {
    const auto kept = remembered_.find(serverId);
    return kept != remembered_.end() && kept->second.done;
}

// The unit and length come from the entry, else from the earlier record; a unit known to neither
// is 60.
void TranscriptProgress::remember(qint64 serverId, qint64 total, bool done) {
    const auto entry = entries_.find(serverId);
    const auto kept = remembered_.find(serverId);
    Remembered record{done, std::nullopt, total, 60};
    if (entry != entries_.end() && entry->second.unit) record.unit = *entry->second.unit;
    else if (kept != remembered_.end()) record.unit = kept->second.unit;
    if (entry != entries_.end() && entry->second.seconds) record.seconds = entry->second.seconds;
    else if (kept != remembered_.end()) record.seconds = kept->second.seconds;
    // An unchanged record is not written again, so polls that bring nothing new cost no preference
    // write and leave the order alone.
    if (kept != remembered_.end() && kept->second.total == record.total && kept->second.done == record.done &&
        kept->second.unit == record.unit && kept->second.seconds == record.seconds)
        return;
    // Moved to the newest end, since the order is that of the last change and the front is dropped
    // first.
    std::erase(rememberedOrder_, serverId);
    rememberedOrder_.push_back(serverId);
    remembered_[serverId] = record;
    // Both containers lose the line together: storeRemembered() looks each ordered id up with
    // at(), which throws for a missing one.
    while (rememberedOrder_.size() > keptLines) {
        remembered_.erase(rememberedOrder_.front());
        rememberedOrder_.erase(rememberedOrder_.begin());
    }
    storeRemembered();
}

void TranscriptProgress::storeRemembered() {
    Json document = Json::object();
    for (qint64 serverId : rememberedOrder_) {
        const Remembered& record = remembered_.at(serverId);
        // The keys are t for the total, d for done, u for the unit and s for the length. Three
        // units of 60 s over 125 s, not done, are stored as t 3, u 60, s 125; d is left out unless
        // true and s unless known.
        Json value{{"t", record.total}};
        if (record.done) value["d"] = true;
        value["u"] = record.unit;
        if (record.seconds) value["s"] = *record.seconds;
        document[std::to_string(serverId)] = value;
    }
    if (!preferences_.setText(progressKey, QString::fromUtf8(json::dump(document))))
        debugLine(QStringLiteral("transcript progress: the totals could not be stored"));
}

void TranscriptProgress::storeStopped() {
    QStringList ids;
    for (qint64 serverId : stopped_) ids.append(QString::number(serverId));
    if (!preferences_.setTextList(stoppedKey, ids))
        debugLine(QStringLiteral("transcript progress: the stopped lines could not be stored"));
}

void TranscriptProgress::watch(const ChatLine& line) {
    if (line.serverId <= 0) return;
    Entry& entry = entryOf(line.serverId);
    // Watchers are counted so that two views of one line share a single polling chain, which the
    // first of them starts.
    ++entry.watchers;
    entry.line = line;
    if (entry.watchers != 1) return;
    // The task outlives this lambda object, so what it needs comes in as parameters, which the
    // coroutine keeps; captures would dangle after the first suspension.
    auto first = [](TranscriptProgress* self, qint64 serverId) -> QCoro::Task<> {
        co_await self->load();
        Entry& entry = self->entryOf(serverId);
        if (const auto kept = self->remembered_.find(serverId); kept != self->remembered_.end()) {
            // The entry was made before the load finished, so the remembered values are filled in
            // now, where nothing newer is known.
            if (!entry.total) entry.total = kept->second.total;
            if (!entry.unit) entry.unit = kept->second.unit;
            if (!entry.seconds) entry.seconds = kept->second.seconds;
        }
        // If the last watcher left during the load, schedule() finds none and starts nothing.
        self->schedule(serverId, true);
    };
    startTask(QStringLiteral("transcript progress"), first(this, line.serverId));
}

void TranscriptProgress::unwatch(qint64 serverId) {
    const auto found = entries_.find(serverId);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    // The entry stays when the last watcher goes, so a line scrolled back into view shows its
    // earlier state while it is asked again.
    entry.watchers = std::max(0, entry.watchers - 1);
    if (entry.watchers == 0) entry.timer.cancel();
}

void TranscriptProgress::schedule(qint64 serverId, bool now) {
    const auto found = entries_.find(serverId);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    if (!entry.line || entry.watchers < 1) return;
    // Cancelled before the checks below, so a line has at most one timer and a line that fails a
    // check is left with none.
    entry.timer.cancel();
    // A line that cannot move any more is not asked again.
    if (rememberedDone(serverId) || (entry.asked && allDone(entry))) return;
    // A line not asked before is left alone once it is a day old. After the first answer,
    // staleness decides instead.
    if (!entry.asked && ageSeconds(*entry.line) >= 24 * 3600) return;
    if (entry.asked && stale(entry)) return;
    entry.timer = Timer::singleShot(now ? 0ms : entry.interval,
                                    [this, serverId] { startTask(QStringLiteral("transcript progress"), ask(serverId)); }, this);
}

QCoro::Task<> TranscriptProgress::ask(qint64 serverId) {
    if (entryOf(serverId).watchers < 1) co_return;
    // Read before the fetch, because answered() sets asked.
    const bool first = !entryOf(serverId).asked;
    // Taken before the wait, so units that this device uploads in the meantime also count as a
    // change and bring the short interval back.
    const auto before = std::pair(entryOf(serverId).doneUnits.size(), entryOf(serverId).text.size());
    try {
        auto asking = fetch_(serverId);
        const TranscriptState soFar = co_await asking;
        entryOf(serverId).failed = false;
        answered(serverId, soFar);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcript progress %1: %2").arg(serverId).arg(QString::fromUtf8(error.what())));
        entryOf(serverId).failed = true;
    }
    Entry& entry = entryOf(serverId);
    if (first) {
        // Against an empty entry the first answer counts as movement and touches it; this sets the
        // time back to the line's own. A line sent four minutes ago then has six minutes left
        // before it is stale, and one sent an hour ago is asked just this once.
        entry.asked = true;
        // An old line that does not move is stale at once.
        if (entry.line && entry.line->at < entry.touched) entry.touched = entry.line->at;
    }
    const bool same = before == std::pair(entry.doneUnits.size(), entry.text.size());
    // Without changes the wait goes 5, 10, 20, 40, 60 s and stays at 60; a change brings it back
    // to 5 s.
    entry.interval = same ? std::clamp(entry.interval * 2, firstInterval, longestInterval) : firstInterval;
    emit changed();
    // A failed first ask ends the chain unless this device started the work; a later failure is
    // tried again after the interval.
    if (!(first && entry.failed && !entry.startedHere)) schedule(serverId);
}

void TranscriptProgress::answered(qint64 serverId, const TranscriptState& soFar) {
    captions_.put(serverId, soFar);
    Entry& entry = entryOf(serverId);
    entry.asked = true;
    // Missing or non-positive numbers leave the earlier value in place, here and for the total and
    // length below.
    if (soFar.unit && *soFar.unit > 0) entry.unit = soFar.unit;
    const bool moved = qint64(soFar.minutes.size()) != qint64(entry.doneUnits.size()) ||
                       soFar.transcript.size() != entry.text.size();
    entry.doneUnits = std::set<qint64>(soFar.minutes.begin(), soFar.minutes.end());
    entry.text = soFar.transcript;
    if (soFar.of && *soFar.of > 0) entry.total = soFar.of;
    if (soFar.seconds && *soFar.seconds > 0) entry.seconds = soFar.seconds;
    const qint64 done = qint64(entry.doneUnits.size());
    // A complete transcript counts as done even when it lists fewer units than planned: with 8 of
    // 10 listed the total becomes 8. With no units listed and no total it becomes 0, and 0 of 0 is
    // done.
    if (soFar.complete && (!entry.total || *entry.total > done)) entry.total = done;
    if (moved) touch(entry);
    // Comes after the total is settled, so the stored done flag agrees with it.
    if (entry.total) remember(serverId, *entry.total, done >= *entry.total);
    emit changed();
}

void TranscriptProgress::started(qint64 serverId, qint64 total, std::optional<qint64> seconds, qint64 unit) {
    Entry& entry = entryOf(serverId);
    entry.total = total;
    entry.seconds = seconds;
    entry.unit = unit;
    entry.asked = true;
    // Work started here keeps its status and its polling even when the first ask fails.
    entry.startedHere = true;
    touch(entry);
    remember(serverId, total, qint64(entry.doneUnits.size()) >= total);
    emit changed();
}

void TranscriptProgress::working(qint64 serverId, std::optional<qint64> unitIndex) {
    Entry& entry = entryOf(serverId);
    // Repeating the same value does not touch the entry, so repeats alone cannot keep it from
    // going stale.
    if (entry.working == unitIndex) return;
    entry.working = unitIndex;
    touch(entry);
    emit changed();
}

void TranscriptProgress::batteryPaused(qint64 serverId, bool on) {
    Entry& entry = entryOf(serverId);
    if (entry.batteryPaused == on) return;
    entry.batteryPaused = on;
    touch(entry);
    emit changed();
}

// Kept apart from the entry's working unit: the mark spans a whole run, including the time between
// pieces, and needs no entry.
void TranscriptProgress::here(qint64 serverId, bool on) {
    const bool was = workedHere_.contains(serverId);
    if (was == on) return;
    if (on) workedHere_.insert(serverId);
    else workedHere_.remove(serverId);
    emit changed();
}

void TranscriptProgress::setStopped(qint64 serverId, bool on) {
    if (on) {
        // Stopping a line again moves it to the newest end, so it is dropped later.
        std::erase(stopped_, serverId);
        stopped_.push_back(serverId);
        while (stopped_.size() > keptLines) stopped_.erase(stopped_.begin());
    } else {
        if (!stopped(serverId)) return;
        std::erase(stopped_, serverId);
    }
    // Carrying on or stopping starts the ten minutes anew for a line that has an entry.
    if (const auto found = entries_.find(serverId); found != entries_.end()) touch(found->second);
    emit changed();
    storeStopped();
}

// The total, unit and length stay in the entry, since a reset does not change the recording; what
// was done, the text and the failure go.
void TranscriptProgress::cleared(qint64 serverId) {
    captions_.forget(serverId);
    if (const auto found = entries_.find(serverId); found != entries_.end()) {
        Entry& entry = found->second;
        entry.doneUnits.clear();
        entry.text.clear();
        entry.working.reset();
        entry.failed = false;
        // Marked as asked so that the one-day limit in schedule() does not keep an older line from
        // being polled after its reset.
        entry.asked = true;
        entry.interval = firstInterval;
        touch(entry);
    }
    // Remade as not done; otherwise rememberedDone() would keep schedule() from asking again. The
    // total is read first, as the erase ends the iterator.
    if (const auto kept = remembered_.find(serverId); kept != remembered_.end()) {
        const qint64 total = kept->second.total;
        remembered_.erase(kept);
        std::erase(rememberedOrder_, serverId);
        remember(serverId, total, false);
    }
    emit changed();
    schedule(serverId, true);
}

bool TranscriptProgress::doneHere(qint64 serverId) const {
    if (rememberedDone(serverId)) return true;
    const auto found = entries_.find(serverId);
    return found != entries_.end() && found->second.asked && allDone(found->second);
}

// Empty means there is nothing to show. The order of the checks matters: a stop outranks
// everything but a finished transcript, then come lines without an answer, failures, finished
// lines and finally those that still move.
std::optional<TranscriptStatus> TranscriptProgress::statusOf(const ChatLine& line) const {
    const qint64 serverId = line.serverId;
    const auto found = entries_.find(serverId);
    if (serverId <= 0 || found == entries_.end()) return std::nullopt;
    const Entry& entry = found->second;
    TranscriptStatus status;
    status.totalUnits = entry.total;
    status.doneCount = qint64(entry.doneUnits.size());
    status.unitSeconds = entry.unit.value_or(60);
    status.seconds = entry.seconds;
    // The longer text wins, so a line that is behind the entry, or ahead of it, does not shorten
    // what is shown.
    status.transcript = entry.text.size() > line.extras().transcript.size() ? entry.text : line.extras().transcript;
    const bool workedHere = workedHere_.contains(serverId);
    const bool done = rememberedDone(serverId) || (entry.asked && allDone(entry));

    if (stopped(serverId) && !done) {
        status.stopped = true;
        return status;
    }
    if (!entry.asked) {
        // Before the first answer, a line without text is taken to be in progress for its first
        // half hour; an older one shows nothing.
        if (rememberedDone(serverId) || !line.extras().transcript.isEmpty() || ageSeconds(line) > 30 * 60) return std::nullopt;
        status.going = true;
        status.doneCount = 0;
        status.transcript.clear();
        status.batteryPaused = entry.batteryPaused;
        status.workingHere = workedHere;
        return status;
    }
    if (entry.failed && !entry.startedHere) return std::nullopt;
    if (allDone(entry)) return doneStatus(entry, line, status);
    if (!entry.total && stale(entry) && !workedHere) return std::nullopt;
    // An earlier record says done although this entry's units fall short of the total, so no
    // progress is shown.
    if (rememberedDone(serverId)) return std::nullopt;
    // A run on this device counts as going even when nothing has moved for ten minutes.
    status.going = !stale(entry) || workedHere;
    status.batteryPaused = entry.batteryPaused;
    status.workingHere = workedHere;
    return status;
}

// A finished video note still shows progress while its captions catch up with the transcript.
std::optional<TranscriptStatus> TranscriptProgress::doneStatus(const Entry& entry, const ChatLine& line,
                                                               const TranscriptStatus& base) const {
    if (!isVideoNote(line) || !captions_.on() || base.transcript.isEmpty()) return std::nullopt;
    const auto kept = captions_.keptOf(line.serverId);
    // Captions made from this very text have caught up, so the progress line goes.
    if (kept && kept->transcript == entry.text) return std::nullopt;
    TranscriptStatus status = base;
    // Without a known length it is worked out from the units: 3 of 60 s give 180 s.
    const qint64 length = base.seconds.value_or(base.totalUnits.value_or(0) * base.unitSeconds);
    // Captions covering 200 s of a 180 s note show 180. The upper bound is held at 0 or more, as
    // clamp needs it not to be below the lower one.
    status.captionedSeconds = std::clamp<qint64>(kept ? kept->coveredSeconds : 0, 0, std::max<qint64>(0, length));
    status.going = !stale(entry);
    return status;
}

}  // namespace velto
