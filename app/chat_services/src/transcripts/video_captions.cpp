/*
 * Supplies the timed captions of recordings, from memory when held and otherwise from the service.
 * Stored entries are read in by the load; after that, each fetched or handed-in transcript passes
 * through one path that updates memory, signals the change and rewrites the stored document. When
 * a line's transcript text differs from the words of its cues, the text is spread over the old cue
 * times instead of showing the old words. The entries, their order and the retimed copies are
 * shared state and have to change together.
 */
#include "chat_services/src/transcripts/video_captions.h"

#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace velto {

using namespace std::chrono_literals;

namespace {

const QString onKey = QStringLiteral("velto_chat.video_captions");
const QString addedKey = QStringLiteral("velto_chat.video_captions.added");
const QString cuesKey = QStringLiteral("velto_chat.video_captions.cues");
// Bounds both memory and the stored document, since each store writes out all entries.
constexpr size_t keptCaptionLines = 200;

QStringList wordsOf(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.trimmed().split(space, Qt::SkipEmptyParts);
}

// Reduces runs of whitespace to single spaces, so texts that differ only in line breaks or spacing
// compare equal.
QString plain(const QString& text) { return wordsOf(text).join(QLatin1Char(' ')); }

QString joinedTexts(const VideoCaptions::Cues& cues) {
    QStringList texts;
    for (const TimedWords& cue : cues) texts.append(cue.text());
    return texts.join(QLatin1Char(' '));
}

bool isRecording(const ChatLine& line) {
    if (line.audio) return true;
    return line.attachment &&
           (line.attachment->kind == QLatin1String("video") || line.attachment->kind == QLatin1String("audio"));
}

// Halves go away from zero, so 2.5 becomes 3.
qint64 roundHalfAway(double value) { return qint64(std::round(value)); }

}  // namespace

// Anything but an array gives no cues, and elements that do not parse are dropped without failing
// the rest. The sort is stable, so cues with the same start keep the order they came in.
VideoCaptions::Cues parseCues(const Json& value) {
    VideoCaptions::Cues cues;
    if (!value.is_array()) return cues;
    for (const Json& element : value)
        if (auto cue = TimedWords::fromJson(element)) cues.push_back(*cue);
    std::stable_sort(cues.begin(), cues.end(), [](const TimedWords& a, const TimedWords& b) { return a.start() < b.start(); });
    return cues;
}

// Wraps the values in one array so that both forms get the same filtering and sorting.
VideoCaptions::Cues parseCues(const QList<Json>& values) {
    Json list = Json::array();
    for (const Json& value : values) list.push_back(value);
    return parseCues(list);
}

VideoCaptions::VideoCaptions(Preferences& preferences, FetchTranscript fetch, std::function<void()> alsoLoad)
    : preferences_(preferences), fetch_(std::move(fetch)), alsoLoad_(std::move(alsoLoad)) {}

VideoCaptions& VideoCaptions::instance() {
    // Created at the first call and never destroyed, so it stays valid while other statics are
    // torn down at exit. The engine is looked up at each fetch rather than held.
    static VideoCaptions* captions = new VideoCaptions(
        Preferences::instance(), [](qint64 serverId) { return VeltoChat::instance().transcripts().soFar(serverId); },
        [] { startTask(QStringLiteral("transcript progress"), TranscriptProgress::instance().load()); });
    return *captions;
}

QCoro::Task<> VideoCaptions::load() { return loading_.run([this] { return read(); }); }

// Captions are on when nothing was stored, and stored ids that are not numbers are skipped. The
// signal comes once, after everything is read, so listeners do not see a half-filled state.
QCoro::Task<> VideoCaptions::read() {
    if (alsoLoad_) alsoLoad_();
    on_ = preferences_.getBool(onKey).value_or(true);
    for (const QString& id : preferences_.getTextList(addedKey).value_or(QStringList())) {
        bool ok = false;
        const qint64 serverId = id.toLongLong(&ok);
        if (ok) added_.insert(serverId);
    }
    if (const auto text = preferences_.getText(cuesKey)) readKept(*text);
    emit changed();
    co_return;
}

void VideoCaptions::readKept(const QString& text) {
    const auto document = json::parse(text.toUtf8());
    if (!document) {
        debugLine(QStringLiteral("video captions: the stored cues are not JSON"));
        return;
    }
    if (!document->is_object()) return;
    for (const auto& [id, value] : document->items()) {
        bool ok = false;
        const qint64 serverId = QString::fromStdString(id).toLongLong(&ok);
        // An entry already in memory wins over the stored one, because a transcript may have
        // arrived before the load got here.
        if (!ok || !value.is_object() || kept_.contains(serverId)) continue;
        const Json* cues = json::member(value, "c");
        keptOrder_.push_back(serverId);
        Entry entry{cues ? parseCues(*cues) : Cues(), json::text(value, "t")};
        // The joined words are not stored but derived again here, just as when an entry is set;
        // the check for edited text compares against them.
        entry.cueWords = plain(joinedTexts(entry.cues));
        kept_[serverId] = std::move(entry);
    }
}

// Writes the whole document anew, with the transcript under "t" and the cues under "c", the keys
// that reading expects. Each id in the order list must have an entry, otherwise the lookup throws.
void VideoCaptions::storeKept() {
    Json document = Json::object();
    for (qint64 serverId : keptOrder_) {
        const Entry& entry = kept_.at(serverId);
        Json cues = Json::array();
        for (const TimedWords& cue : entry.cues) cues.push_back(cue.toJson());
        document[std::to_string(serverId)] = Json{{"t", entry.transcript.toStdString()}, {"c", cues}};
    }
    if (!preferences_.setText(cuesKey, QString::fromUtf8(json::dump(document))))
        debugLine(QStringLiteral("video captions: the cues could not be stored"));
}

// Moves the line to the back of the order, so the lines set longest ago are dropped first once
// there are more than 200. Being shown does not renew a line's place. The retimed copy goes with
// its entry.
void VideoCaptions::setEntry(qint64 serverId, Entry entry) {
    std::erase(keptOrder_, serverId);
    keptOrder_.push_back(serverId);
    entry.cueWords = plain(joinedTexts(entry.cues));
    kept_[serverId] = std::move(entry);
    while (keptOrder_.size() > keptCaptionLines) {
        kept_.erase(keptOrder_.front());
        edited_.erase(keptOrder_.front());
        keptOrder_.erase(keptOrder_.begin());
    }
}

void VideoCaptions::put(qint64 serverId, const TranscriptState& soFar) {
    keep(serverId, soFar.transcript, parseCues(soFar.cues));
}

void VideoCaptions::keep(qint64 serverId, const QString& transcript, Cues cues) {
    // An answer without cues does not wipe the captions already held.
    if (cues.empty()) return;
    const auto held = kept_.find(serverId);
    // The same transcript with the same number of cues counts as unchanged, which saves a signal
    // and a full rewrite when a repeated fetch brings nothing new. Changed times alone are
    // therefore not taken over.
    if (held != kept_.end() && held->second.transcript == transcript && held->second.cues.size() == cues.size()) return;
    setEntry(serverId, Entry{std::move(cues), transcript});
    emit changed();
    storeKept();
}

void VideoCaptions::forget(qint64 serverId) {
    // Clearing the fetch time lets the next request for this line fetch at once. This happens even
    // when no entry was held, where the signal and the store are skipped.
    fetchedAt_.erase(serverId);
    edited_.erase(serverId);
    if (!kept_.erase(serverId)) return;
    std::erase(keptOrder_, serverId);
    emit changed();
    storeKept();
}

std::optional<VideoCaptions::Kept> VideoCaptions::keptOf(qint64 serverId) const {
    const auto held = kept_.find(serverId);
    if (held == kept_.end()) return std::nullopt;
    // Takes the latest end of all cues, since sorting by start does not make the last cue end
    // last. Part seconds are cut off: an end at 12.9 seconds gives 12.
    std::chrono::microseconds latest{0};
    for (const TimedWords& cue : held->second.cues) latest = std::max(latest, cue.end());
    return Kept{qint64(std::chrono::duration_cast<std::chrono::seconds>(latest).count()), held->second.transcript};
}

// Video messages are recognised by the start of their file name and need no adding; other lines
// show captions only once added.
bool VideoCaptions::shows(const ChatLine& line) const {
    return (line.attachment && line.attachment->name.startsWith(QLatin1String("video-message-"))) ||
           added_.contains(line.serverId);
}

// Answers at once with what is held and starts loading or fetching in the background; a later
// change signal tells callers to ask again. None while captions are off, for lines that do not
// show them and for id 0.
std::optional<VideoCaptions::Cues> VideoCaptions::of(const ChatLine& line, bool played) {
    if (!loading_.isRunning()) startTask(QStringLiteral("video captions"), load());
    if (!on_ || !shows(line) || line.serverId == 0) return std::nullopt;
    const qint64 serverId = line.serverId;
    const auto held = kept_.find(serverId);
    // Negative ids are answered from memory only and never fetched.
    if (serverId < 0) return held == kept_.end() ? std::nullopt : std::optional<Cues>(held->second.cues);
    if (held != kept_.end()) {
        if (auto edited = asEdited(serverId, line.extras().transcript)) return edited;
    }
    const Timestamp now = Clock::nowUtc();
    const auto fetched = fetchedAt_.find(serverId);
    const bool never = fetched == fetchedAt_.end();
    // A transcript that differs from the held one calls for new cues, but not within 10 seconds of
    // the last fetch. An edited transcript can keep differing from the held one, and without the
    // wait each call could fetch again.
    const bool transcriptMoved = !never && fetched->second.plusSeconds(10) < now && !line.extras().transcript.isEmpty() &&
                                 (held == kept_.end() || held->second.transcript != line.extras().transcript);
    // While the recording plays, cues are renewed after more than 30 seconds even if the
    // transcript looks unchanged.
    const bool playedLong = !never && played && fetched->second.plusSeconds(30) < now;
    if (never || transcriptMoved || playedLong) fetch(serverId);
    if (held == kept_.end()) return std::nullopt;
    return held->second.cues;
}

void VideoCaptions::fetch(qint64 serverId) {
    if (fetching_.contains(serverId)) return;
    fetching_.insert(serverId);
    // Set before asking, so a failed fetch also counts and the waits hold off immediate retries.
    fetchedAt_[serverId] = Clock::nowUtc();
    // The lambda captures nothing and takes its values as parameters, because those live in the
    // coroutine's frame. Captures would be gone once this function returns, while the task is
    // still suspended.
    auto fetching = [](VideoCaptions* self, qint64 serverId) -> QCoro::Task<> {
        try {
            auto asking = self->fetch_(serverId);
            const TranscriptState soFar = co_await asking;
            self->put(serverId, soFar);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("video captions %1: %2").arg(serverId).arg(QString::fromUtf8(error.what())));
        }
        // Reached after success and after a caught error alike, otherwise the line could not be
        // fetched again.
        self->fetching_.remove(serverId);
    };
    startTask(QStringLiteral("video captions"), fetching(this, serverId));
}

// Cues retimed to the given transcript if it was edited, else the kept ones.
std::optional<VideoCaptions::Cues> VideoCaptions::chosen(qint64 serverId, const QString& transcript) {
    const auto held = kept_.find(serverId);
    if (held == kept_.end() || held->second.cues.empty()) return std::nullopt;
    if (auto edited = asEdited(serverId, transcript)) return edited;
    return held->second.cues;
}

// Unlike the lookup for display, this waits for the load and the fetch, and ignores both the on
// switch and whether the line shows captions. Only recordings with a positive id are asked for.
QCoro::Task<std::optional<VideoCaptions::Cues>> VideoCaptions::cuesFor(ChatLine line) {
    co_await load();
    if (auto cues = chosen(line.serverId, line.extras().transcript)) co_return cues;
    if (line.serverId <= 0 || !isRecording(line)) co_return std::nullopt;
    try {
        auto asking = fetch_(line.serverId);
        const TranscriptState soFar = co_await asking;
        put(line.serverId, soFar);
    } catch (const std::exception&) {
        // Saving goes on without captions.
    }
    co_return chosen(line.serverId, line.extras().transcript);
}

// None means that the kept cues fit as they are: the transcript is blank or has the same words.
// The result is remembered with the exact text it was made for, so repeated calls with that text
// skip the retiming.
std::optional<VideoCaptions::Cues> VideoCaptions::asEdited(qint64 serverId, const QString& transcript) {
    const auto held = kept_.find(serverId);
    if (held == kept_.end() || held->second.cues.empty() || transcript.trimmed().isEmpty()) return std::nullopt;
    if (plain(transcript) == held->second.cueWords) return std::nullopt;
    const auto edited = edited_.find(serverId);
    if (edited != edited_.end() && edited->second.words == transcript) return edited->second.cues;
    Cues retimed = retime(held->second.cues, transcript);
    edited_[serverId] = Edited{retimed, transcript};
    return retimed;
}

// Shares the new words out in proportion to the old word count of each cue, keeping the cue times.
// With cues of 2 and 3 words and a transcript of 10, the first gets words 0 to 3 and the second 4
// to 9.
VideoCaptions::Cues VideoCaptions::retime(const Cues& cues, const QString& transcript) {
    const QStringList words = wordsOf(transcript);
    if (words.isEmpty()) return {};
    std::vector<qint64> counts;
    qint64 total = 0;
    for (const TimedWords& cue : cues) {
        // A cue without words counts as one, so it still gets a share.
        const qint64 count = std::max<qint64>(1, wordsOf(cue.text()).size());
        counts.push_back(count);
        total += count;
    }
    if (total == 0) return {};
    const double all = double(words.size());
    Cues retimed;
    qint64 before = 0;
    for (size_t i = 0; i < cues.size(); ++i) {
        const qint64 first = roundHalfAway(all * double(before) / double(total));
        before += counts[i];
        // One cue's end and the next one's first word come from the same rounding, so no word is
        // lost or doubled; the last cue takes all that remain.
        const qint64 end = i + 1 == cues.size() ? qint64(words.size()) : roundHalfAway(all * double(before) / double(total));
        // With fewer words than cues some get none and are left out: one word over three one-word
        // cues lands on the middle one.
        if (first >= end) continue;
        retimed.emplace_back(cues[i].start(), cues[i].end(), words.mid(first, end - first).join(QLatin1Char(' ')));
    }
    return retimed;
}

QCoro::Task<> VideoCaptions::setOn(bool on) {
    on_ = on;
    emit changed();
    preferences_.setBool(onKey, on);  // a failed store only loses the switch's next start
    co_return;
}

QCoro::Task<> VideoCaptions::setAdded(qint64 serverId, bool added) {
    const bool changedSet = added ? !added_.contains(serverId) : added_.contains(serverId);
    // Nothing is signalled or stored when the line is already in the wanted state.
    if (!changedSet) co_return;
    if (added) added_.insert(serverId);
    else added_.remove(serverId);
    emit changed();
    QStringList ids;
    for (qint64 id : added_) ids.append(QString::number(id));
    // A set has no fixed order, so sorting makes the stored list the same for the same lines. The
    // order is that of text, with 10 before 9.
    std::sort(ids.begin(), ids.end());
    if (!preferences_.setTextList(addedKey, ids)) debugLine(QStringLiteral("video captions: the added lines could not be stored"));
}

}  // namespace velto
