/*
 * Transcribes a recording piece by piece, sharing the work with other devices through claims on
 * the service. The sender and receiver paths both put the recording in a temporary file and enter
 * loop(), which claims some units, finds their words, uploads them and tells the progress. It goes
 * on until nothing is left, another device was faster, the battery stays low or the run is
 * stopped. begin() and end() enclose a run and admit one per line at a time. A stop signal asks
 * the run to end, and its completion lets again() wait until it has.
 */
#include "chat_services/src/transcripts/transcript_splits.h"

#include "account/src/services/velto_account.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_pieces.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "media/src/recorded_words.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace velto {

using namespace std::chrono_literals;

namespace {

constexpr qint64 claimSeconds = 30;   // one claim asks for about this much of the recording
constexpr qint64 longestSplitSeconds = 11000;
// Used as the length when the file cannot be measured.
constexpr qint64 unreadableSplitSeconds = 5;
// Thirty waits of a minute: a run gives up after about half an hour of low battery.
constexpr int batteryWaits = 30;
constexpr std::chrono::milliseconds batteryWait = 60s;
constexpr std::chrono::milliseconds watchEvery = 5s;

// A name from outside (the attachment's) is kept to plain letters and digits before it becomes
// part of a path.
// The sender's extension with letters and digits only, at most eight of them.
QString plainExtension(const QString& extension) {
    // Separators and dots are dropped, so "m4a/../x" becomes "m4ax" and cannot lead out of the
    // folder.
    constexpr int longest = 8;
    QString kept;
    for (const QChar c : extension)
        if (c.isLetterOrNumber() && c.unicode() < 128 && kept.size() < longest) kept.append(c);
    return kept.isEmpty() ? QStringLiteral("bin") : kept;
}

// The recording's bytes as a file in the temporary folder, removed when this goes.
class TemporaryCopy {
public:
    // Throws when the file cannot be made or written in full, so an existing object means a
    // complete copy at path().
    TemporaryCopy(const QByteArray& bytes, const QString& extension) {
        const QString temporary = AppFolders::temporary();
        // A decrypted recording is written in the private folder or nowhere: an empty folder
        // would be the working folder.
        if (temporary.isEmpty()) throw std::runtime_error("no private temporary folder");
        const QDir folder(temporary);
        // Named by the time in microseconds; two copies made in the same microsecond take the next
        // one. Made exclusively, so nothing planted at the name is written through.
        const qint64 start = Clock::nowUtc().micros();
        bool made = false;
        for (qint64 micros = start; !made && micros < start + 64; ++micros) {
            path_ = folder.filePath(QStringLiteral("split_%1.%2").arg(micros).arg(plainExtension(extension)));
            made = AppFolders::createNewFile(path_);
        }
        if (!made) throw std::runtime_error("could not make a file in " + folder.path().toStdString());
        QFile out(path_);
        // The count is compared because a short write, on a full disk for instance, would leave a
        // cut-off recording to be transcribed.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            // Read before close(), which clears the error text.
            const std::string why = out.errorString().toStdString();
            out.close();
            QFile::remove(path_);  // the destructor does not run for a copy that was never made
            throw std::runtime_error("could not write " + path_.toStdString() + ": " + why);
        }
    }
    ~TemporaryCopy() { QFile::remove(path_); }
    // Two objects with one path would have the first to go remove the file under the other.
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The words already written whose start lies in [from, from + length), in seconds.
std::vector<TimedWords> startingWithin(const std::vector<TimedWords>& words, double from, double length) {
    std::vector<TimedWords> within;
    for (const TimedWords& part : words) {
        const double at = double(part.start().count()) / 1e6;
        // The end is left out, so a word starting at exactly 30.0 s belongs to the piece from 30
        // and not to the one from 0 to 30: adjacent pieces neither repeat a word nor lose one.
        if (at >= from && at < from + length) within.push_back(part);
    }
    return within;
}

bool isVideoNoteName(const ChatLine& line) {
    return line.attachment && line.attachment->name.startsWith(QLatin1String("video-message-"));
}

// Whether the service's answer leaves anything to transcribe.
bool somethingLeft(const TranscriptState& soFar, const ChatLine& line) {
    if (soFar.complete) return false;
    if (soFar.of) return true;  // the service holds a plan: its claims say whether pieces are left
    std::optional<qint64> length = soFar.seconds;
    if (!length && line.audio) length = line.audio->lengthSeconds();
    if (!length && line.attachment) length = line.attachment->lengthSeconds();
    // Without a length the units cannot be counted, so any text at all is taken as finished.
    if (!length || *length < 1) return soFar.transcript.trimmed().isEmpty();
    // 125 s at 60 s a unit are 3 units, so with 2 listed one is left.
    return qint64(soFar.minutes.size()) < ceilDiv(*length, soFar.unit.value_or(60));
}

QString extensionOf(const ChatLine& line) {
    if (line.audio) return QStringLiteral("m4a");
    const QString name = line.attachment ? line.attachment->name : QString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with its last dot in front, gets mp4.
    return dot >= 1 ? name.mid(dot + 1) : QStringLiteral("mp4");
}

QString deviceToken() {
    return VeltoAccount::instance().deviceToken();
}

QCoro::Task<std::optional<QList<TimedWords>>> recordedWords(std::shared_ptr<const QByteArray> bytes) {
    const auto pending = RecordedWords::instance().of(bytes);
    // Empty when no words are pending for these bytes; loop() then transcribes the file.
    if (!pending) co_return std::nullopt;
    auto waiting = (*pending)->wait();
    co_return co_await waiting;
}

}  // namespace

SplitTranscripts::SplitTranscripts(TranscriptProgress& progress, VideoCaptions& captions, Chat chat)
    : progress_(progress), captions_(captions), chat_(std::move(chat)) {}

// The engine and token are functions called at each request, so neither is fetched before it is
// needed and a changed token is picked up by the next claim.
SplitTranscripts::Chat SplitTranscripts::Chat::ofEngine(std::function<VeltoChat&()> engine, std::function<QString()> token,
                                                        decltype(bytes) bytes, decltype(readyWords) readyWords) {
    return Chat{[engine](qint64 serverId) { return engine().transcripts().soFar(serverId); },
                [engine, token](qint64 serverId, std::optional<qint64> seconds, qint64 units) {
                    return engine().messageService().nextTranscriptPiece(serverId, seconds, units, token());
                },
                [engine](QString key, qint64 serverId, QList<Json> cues, qint64 start, QString text, qint64 unit, qint64 units) {
                    return engine().transcripts().setPiece(std::move(key), serverId, std::move(cues), start, std::move(text),
                                                           unit, units);
                },
                [engine](QString key, qint64 serverId) { return engine().transcripts().reset(std::move(key), serverId); },
                std::move(bytes), std::move(readyWords)};
}

SplitTranscripts& SplitTranscripts::instance() {
    // Not deleted, because background runs keep using this object.
    static SplitTranscripts* splits = new SplitTranscripts(
        TranscriptProgress::instance(), VideoCaptions::instance(),
        Chat::ofEngine([]() -> VeltoChat& { return VeltoChat::instance(); }, deviceToken,
                       [](ChatLine line, bool voice) { return ChatMediaStore::instance().bytes(std::move(line), voice); },
                       recordedWords));
    return *splits;
}

bool SplitTranscripts::splits(const ChatLine& line) {
    if (line.attachment) {
        const ChatAttachment& attachment = *line.attachment;
        if (attachment.kind == QLatin1String("video") || attachment.name.startsWith(QLatin1String("video-message-")) ||
            attachment.name.startsWith(QLatin1String("call-recording-")))
            return true;
    }
    // Sound of unknown length counts as 0, and exactly 60 s is not over the limit: both are left
    // out.
    return line.audio && line.audio->lengthSeconds().value_or(0) > 60;
}

bool SplitTranscripts::plainVideo(const ChatLine& line) {
    return line.attachment && line.attachment->kind == QLatin1String("video") && !isVideoNoteName(line);
}

void SplitTranscripts::releaseModelWhenIdle() const {
    if (idle() && hooks.releaseModel) hooks.releaseModel();
}

// Both hooks are needed: one measures the file, the other writes the words of a range.
bool SplitTranscripts::shares() const { return LocalTranscripts::hooks.secondsOf && LocalTranscripts::hooks.transcribeRange; }

// False means another run has the line, and the caller must then leave without end(), which would
// clear that run's state. Nothing suspends between the check and the insert, so two tasks on one
// thread cannot both get in.
bool SplitTranscripts::begin(qint64 serverId) {
    if (busy_.contains(serverId)) return false;
    busy_.insert(serverId);
    // A new signal for each run, so an earlier stop cannot end a later one.
    stops_.insert(serverId, std::make_shared<Completion<>>());
    progress_.here(serverId, true);
    return true;
}

void SplitTranscripts::end(qint64 serverId) {
    // The line is freed before the run is completed: again() waits for that completion and then
    // starts a new run, whose begin() must succeed.
    busy_.remove(serverId);
    stops_.remove(serverId);
    progress_.here(serverId, false);
    // The run's completion is fired by its caller once this is done.
    if (const auto run = runs_.take(serverId)) run->complete();
}

QCoro::Task<> SplitTranscripts::asSender(QString key, qint64 serverId, std::shared_ptr<const QByteArray> bytes,
                                         QString extension, bool videoMessage) {
    if (!shares() || serverId <= 0 || !bytes) co_return;
    if (videoMessage) {
        // The captions switch is read after its load, so a saved choice counts.
        co_await captions_.load();
        if (!captions_.on()) co_return;
    }
    co_await progress_.load();
    // The stopped lines are known after the load above. They are checked before begin(), so a
    // stopped line is not left marked as busy.
    if (progress_.stopped(serverId) || !begin(serverId)) co_return;
    runs_.insert(serverId, std::make_shared<Completion<>>());
    // Holds the signal for the whole run, even after end() takes it out of the map.
    const StopSignal stop = stops_.value(serverId);
    try {
        std::optional<Cues> ready;
        // Words already made from these bytes spare the transcription; the loop then just cuts
        // them into the claimed pieces.
        if (chat_.readyWords) {
            auto waiting = chat_.readyWords(bytes);
            if (const std::optional<QList<TimedWords>> words = co_await waiting) ready = Cues(words->begin(), words->end());
        }
        // Lives until this block is left, so the file is there for the whole run and goes on
        // success and failure alike.
        const TemporaryCopy copy(*bytes, extension);
        co_await run(key, serverId, copy.path(), ready, std::nullopt, stop);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("split transcript: ") + errorText(error));
    }
    end(serverId);
}

QCoro::Task<> SplitTranscripts::asReceiver(QString key, ChatLine line) {
    // The member's own videos are joined by the member's devices like anyone's; their other
    // recordings are written by the device that sent them.
    if (line.fromMe && !(line.attachment && line.attachment->kind == QLatin1String("video"))) co_return;
    co_await take(std::move(key), std::move(line));
}

// again() and carryOn() come here directly, past the sender check in asReceiver(), so the member's
// own recordings can be restarted too.
QCoro::Task<> SplitTranscripts::take(QString key, ChatLine line) {
    const qint64 id = line.serverId;
    if (!shares() || id <= 0) co_return;
    if (isVideoNoteName(line)) {
        co_await captions_.load();
        if (!captions_.on()) co_return;
    }
    co_await progress_.load();
    if (progress_.stopped(id) || !begin(id)) co_return;
    runs_.insert(id, std::make_shared<Completion<>>());
    try {
        // A function of its own, so its early returns still come back here and reach end().
        co_await takeBegun(key, line, stops_.value(id));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("split transcript: ") + errorText(error));
    }
    end(id);
}

QCoro::Task<> SplitTranscripts::takeBegun(QString key, ChatLine line, StopSignal stop) {
    const qint64 id = line.serverId;
    std::optional<qint64> serverSeconds;
    try {
        // Asked before the recording is fetched, so a finished transcript costs no download.
        auto asking = chat_.soFar(id);
        const TranscriptState soFar = co_await asking;
        serverSeconds = soFar.seconds;
        progress_.answered(id, soFar);
        if (!somethingLeft(soFar, line)) co_return;
    } catch (const std::exception&) {
        // The device goes on to claim pieces without a length from the service.
    }
    auto fetching = chat_.bytes(line, line.audio.has_value());
    const QByteArray bytes = co_await fetching;
    // A stop during the download ends the run before a file is written.
    if (stop->isCompleted()) co_return;
    const TemporaryCopy copy(bytes, extensionOf(line));
    co_await run(key, id, copy.path(), std::nullopt, serverSeconds, stop);
}

QCoro::Task<> SplitTranscripts::run(QString key, qint64 serverId, QString path, std::optional<Cues> ready,
                                    std::optional<qint64> serverSeconds, StopSignal stop) {
    std::exception_ptr failure;
    try {
        co_await loop(key, serverId, path, ready, serverSeconds, stop);
    } catch (...) {
        // Held while the progress flags and the running mark are cleared, then passed on to the
        // caller, which logs it.
        failure = std::current_exception();
    }
    progress_.working(serverId, std::nullopt);
    progress_.batteryPaused(serverId, false);
    running_.remove(serverId);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SplitTranscripts::loop(QString key, qint64 serverId, QString path, const std::optional<Cues>& ready,
                                     std::optional<qint64> serverSeconds, StopSignal stop) {
    // A device that cannot write words claims nothing, so no claim is left open on the service.
    if (!ready && LocalTranscripts::hooks.chunkedTranscriber) {
        auto asking = LocalTranscripts::hooks.chunkedTranscriber->problem();
        if (const std::optional<QString> problem = co_await asking) {
            debugLine(QStringLiteral("split transcript: ") + *problem);
            co_return;
        }
    }
    if (!serverSeconds) {
        try {
            auto asking = chat_.soFar(serverId);
            serverSeconds = (co_await asking).seconds;
        } catch (const std::exception&) {
            // Measured from the file below.
        }
    }
    // Stays empty when the service knows the length, so the claims carry a length just when this
    // device had to measure it.
    std::optional<qint64> measured;
    if (!serverSeconds) {
        auto measuring = LocalTranscripts::hooks.secondsOf(path);
        const std::optional<double> seconds = co_await measuring;
        // 61.2 s become 62 and 0 becomes 1; a missing or non-finite length gets the fallback.
        measured = seconds && std::isfinite(*seconds) ? std::clamp<qint64>(qint64(std::ceil(*seconds)), 1, longestSplitSeconds)
                                                      : unreadableSplitSeconds;
    }
    const qint64 length = serverSeconds ? *serverSeconds : *measured;
    running_.insert(serverId);
    // A first guess until a claim tells the real unit. At 5 s the first claim asks for 6 units; if
    // the answer says 60 s, the next asks for 1.
    qint64 unit = 5;
    bool first = true;
    while (true) {
        if (stop->isCompleted()) co_return;
        // Checked before claiming, so a low battery does not hold a claim open during the waits.
        auto checking = waitForBattery(serverId, stop);
        if (!co_await checking) co_return;

        const qint64 units = std::clamp<qint64>(ceilDiv(claimSeconds, unit), 1, 120);
        auto claiming = chat_.claim(serverId, measured, units);
        const TranscriptClaim claim = co_await claiming;
        if (stop->isCompleted()) co_return;
        // From here on the claim's unit counts. A unit of 0 would make every piece start at 0 s
        // with no length.
        unit = std::max<qint64>(1, claim.unit);
        // Told once, since started() overwrites the total and length. Without a total in the
        // claim, 125 s at 60 s a unit give 3.
        if (first) {
            first = false;
            const qint64 seconds = claim.seconds.value_or(length);
            progress_.started(serverId, claim.of.value_or(ceilDiv(seconds, unit)), seconds, unit);
        }
        if (!claim.start) co_return;  // nothing is left to claim
        const qint64 start = *claim.start;
        progress_.working(serverId, start);

        // Units count from 1: start 3 with 6 units of 5 s begins at 10 s and spans 30 s.
        const double from = double(start - 1) * double(unit);
        const double span = double(claim.units) * double(unit);
        Piece piece;
        if (ready) {
            // Without words in the range this is an empty list and not a missing one, so a silent
            // piece is still uploaded and counted.
            piece.parts = startingWithin(*ready, from, span);
        } else {
            auto transcribing = transcribeUnlessBeaten(serverId, path, from, span, start, claim.units, stop);
            piece = co_await transcribing;
        }
        if (piece.so) {
            // Another device was faster: its words are taken and this device stops.
            progress_.answered(serverId, *piece.so);
            co_return;
        }
        // Missing parts mean the transcription gave none or failed; the run ends without
        // uploading.
        if (!piece.parts || stop->isCompleted()) co_return;

        QList<Json> cues;
        for (const TimedWords& part : *piece.parts) cues.append(part.toJson());
        // Sent with the start, unit and count of the claim, so the service can match the words to
        // what it handed out.
        auto uploading = chat_.upload(key, serverId, cues, start, joinedWords(*piece.parts), unit, claim.units);
        const TranscriptState answer = co_await uploading;
        progress_.answered(serverId, answer);
        progress_.working(serverId, std::nullopt);
        // Otherwise the loop claims the next piece.
        if (answer.ignored || answer.complete) co_return;
    }
}

// False when the stop fired, or when the battery stayed low through every wait.
QCoro::Task<bool> SplitTranscripts::waitForBattery(qint64 serverId, StopSignal stop) {
    auto allows = []() -> QCoro::Task<bool> {
        // Without a check the battery is taken to be good enough.
        if (!hooks.batteryCheck) co_return true;
        try {
            auto checking = hooks.batteryCheck();
            co_return co_await checking;
        } catch (const std::exception&) {
            co_return true;  // a failing check counts as allowing
        }
    };
    // Asked once before anything is shown, so a good battery causes no brief pause in the status.
    if (co_await allows()) co_return true;
    progress_.batteryPaused(serverId, true);
    // A later pause that finds this set does not call the hook again.
    if (!pauseTold_) {
        pauseTold_ = true;
        if (hooks.onBatteryPause) hooks.onBatteryPause();
    }
    // At most 31 checks with 30 waits between them; the last check is followed by giving up, not
    // by another wait. On false the paused flag stays set until run() clears it.
    for (int waited = 0;; ++waited) {
        if (co_await allows()) {
            progress_.batteryPaused(serverId, false);
            co_return true;
        }
        if (stop->isCompleted() || waited == batteryWaits) co_return false;
        co_await waitUnlessStopped(batteryWait, stop);
        if (stop->isCompleted()) co_return false;
    }
}

// Three things race to settle one completion: the transcription, the stop signal and the watcher.
// Whichever is first decides the piece the loop gets.
QCoro::Task<SplitTranscripts::Piece> SplitTranscripts::transcribeUnlessBeaten(qint64 serverId, QString path, double from,
                                                                              double length, qint64 start, qint64 units,
                                                                              StopSignal stop) {
    // Shared because the transcription can finish after this function has returned and still needs
    // something to complete.
    auto settled = std::make_shared<Completion<Piece>>();
    // The transcription is not cancelled when the piece settles otherwise: it runs to its end
    // and its words, or its failure, are dropped.
    [](QCoro::Task<std::optional<Cues>> work, std::shared_ptr<Completion<Piece>> done) -> QCoro::Task<> {
        // The work and the completion are parameters, since the lambda object is gone as soon as
        // the call returns, while its body may still be suspended.
        try {
            std::optional<Cues> words = co_await work;
            done->complete(Piece{std::move(words), std::nullopt});
        } catch (...) {
            // An empty piece makes the loop end the run; the error itself is not passed on.
            done->complete(Piece{});
        }
    }(LocalTranscripts::hooks.transcribeRange(path, from, length), settled);
    stopSignal::relayStop<Piece>(stop->wait(), settled);
    // Not awaited: it runs beside the transcription and ends by itself once the piece is settled.
    watchForBeating(serverId, start, units, settled);
    auto waiting = settled->wait();
    co_return co_await waiting;
}

// Every 5 s, until the piece settles: when the service says the whole transcript or every unit
// of this piece is done, another device was faster.
QCoro::Task<> SplitTranscripts::watchForBeating(qint64 serverId, qint64 start, qint64 units,
                                                std::shared_ptr<Completion<Piece>> settled) {
    while (!settled->isCompleted()) {
        try {
            // The wait is also the timer: a result ends the watcher, a timeout means the piece is
            // still open and the service is asked.
            auto waiting = settled->wait(watchEvery);
            co_await waiting;
            co_return;
        } catch (const TimeoutException&) {
        } catch (...) {
            co_return;
        }
        try {
            auto asking = chat_.soFar(serverId);
            const TranscriptState answer = co_await asking;
            bool beaten = answer.complete;
            // For start 3 with 2 units, both 3 and 4 must be listed; the first gap means this
            // device goes on.
            for (qint64 unit = start; !beaten && unit < start + units; ++unit) {
                if (!answer.minutes.contains(unit)) break;
                if (unit == start + units - 1) beaten = true;
            }
            // The answer travels with the piece, so the loop can show the other device's words
            // without asking again.
            if (beaten) settled->complete(Piece{std::nullopt, answer});
        } catch (const std::exception&) {
            // A failed ask is ignored; the watcher waits again.
        }
    }
}

// The order matters: the old run is stopped and waited for before the reset, or a late upload of
// its words could land in the emptied transcript.
QCoro::Task<> SplitTranscripts::again(QString key, ChatLine line) {
    const qint64 id = line.serverId;
    if (const StopSignal stop = stops_.value(id)) stop->complete();
    // A shared pointer, so the completion outlives its removal from the map in end().
    if (const auto run = runs_.value(id)) {
        auto waiting = run->wait();
        co_await waiting;
    }
    co_await chat_.reset(key, id);
    // take() turns a stopped line away, so the mark goes before the new run starts.
    progress_.setStopped(id, false);
    ChatLine blank = line;
    blank.editExtras().transcript.clear();
    startTask(QStringLiteral("split transcript"), take(key, blank));
}

// Nothing is reset here, so the units already stored stay and the new run claims what is left.
void SplitTranscripts::carryOn(const QString& key, const ChatLine& line) {
    progress_.setStopped(line.serverId, false);
    startTask(QStringLiteral("split transcript"), take(key, line));
}

void SplitTranscripts::stop(qint64 serverId) {
    // Marked first, so no new run gets past the stopped check. A run under way ends at its next
    // look at the signal, not at once; without a run the mark alone takes effect.
    progress_.setStopped(serverId, true);
    if (const StopSignal stop = stops_.value(serverId)) stop->complete();
}

}  // namespace velto
