/*
 * Records a call as a row of parts, each begun as two files, this side's microphone and the other
 * side's playback, and keeps finished parts as bytes in memory. start opens a part; finishPart
 * stops it, mixes the files if a mixer is set, reads the result and deletes the files. addVideo
 * closes a sound-only part and opens one with a picture; stop closes the last and hands the parts
 * over. withVideo_ describes the part now running, so finishPart must run before start changes it.
 */
#include "chat_advanced/src/calls/call_recording.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {

namespace {

bool counts(const QString& path) {
    // An empty file counts as missing, so it is neither mixed nor kept as a part.
    const QFileInfo file(path);
    return file.exists() && file.size() > 0;
}

}  // namespace

CallRecording::CallRecording(MakeRecorder makeRecorder, QString folder)
    : makeRecorder_(std::move(makeRecorder)), folder_(std::move(folder)) {}

CallRecording::~CallRecording() {
    // A recording dropped while a part runs leaves nothing behind.
    for (const QString& path : {oursPath_, theirsPath_})
        if (!path.isEmpty()) QFile::remove(path);
}

QString CallRecording::extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.mid(dot + 1);
}

std::chrono::milliseconds CallRecording::length() const {
    if (!startedAt_) return std::chrono::milliseconds(0);
    // Counts from the first part's start, through later parts and even past stop, because
    // startedAt_ is set once and the clock runs on.
    return std::chrono::milliseconds(Clock::nowUtc().millis() - *startedAt_);
}

QCoro::Task<> CallRecording::start(std::shared_ptr<MediaStreamTrack> video) {
    withVideo_ = bool(video);
    const qint64 now = Clock::nowUtc().millis();
    const QDir folder(folder_);
    oursPath_ = folder.filePath(QStringLiteral("call_%1_ours.mp4").arg(now));
    theirsPath_ = folder.filePath(QStringLiteral("call_%1_theirs.mp4").arg(now));
    ours_ = makeRecorder_();
    theirs_ = makeRecorder_();
    try {
        auto starting = ours_->start(oursPath_, CallMediaRecorder::Source::microphone, nullptr);
        co_await starting;
    } catch (...) {
        ours_.reset();
        theirs_.reset();
        throw;
    }
    // Kept for after the handler: the microphone side must be stopped first, and co_await is not
    // allowed inside catch.
    std::exception_ptr failure;
    try {
        auto starting = theirs_->start(theirsPath_, CallMediaRecorder::Source::playback, std::move(video));
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            auto stopping = ours_->stop();
            co_await stopping;
        } catch (...) {
            debugLine(QStringLiteral("call recording: ") + errorText(std::current_exception()));
        }
        ours_.reset();
        theirs_.reset();
        QFile::remove(oursPath_);
        QFile::remove(theirsPath_);
        std::rethrow_exception(failure);
    }
    // Set only once both sides have started, so a failed start marks no part as begun.
    partStartedAt_ = now;
    if (!startedAt_) startedAt_ = now;
}

QCoro::Task<> CallRecording::addVideo(std::shared_ptr<MediaStreamTrack> video) {
    if (!running() || withVideo_) co_return;
    auto finishing = finishPart();
    co_await finishing;
    std::exception_ptr failure;
    try {
        auto starting = start(std::move(video));
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // The picture could not be recorded: the sound goes on in a part of its own.
    try {
        // A sound-only start sets withVideo_ back to false, so the picture can be tried again
        // later. The first failure is thrown even when the sound goes on, so that the caller can
        // report it.
        auto again = start(nullptr);
        co_await again;
    } catch (...) {
        debugLine(QStringLiteral("call recording: ") + errorText(std::current_exception()));
    }
    std::rethrow_exception(failure);
}

QCoro::Task<std::vector<RecordedPart>> CallRecording::stop() {
    auto finishing = finishPart();
    co_await finishing;
    // Emptied as they are handed over, so a second stop does not answer the same parts again.
    co_return std::exchange(parts_, {});
}

QCoro::Task<> CallRecording::finishPart() {
    if (!running()) co_return;
    partStartedAt_.reset();
    for (CallMediaRecorder* recorder : {ours_.get(), theirs_.get()}) {
        // Each stop has its own try, so a failure on one side still lets the other be stopped.
        try {
            auto stopping = recorder->stop();
            co_await stopping;
        } catch (...) {
            debugLine(QStringLiteral("call recording: ") + errorText(std::current_exception()));
        }
    }
    ours_.reset();
    theirs_.reset();
    const QString ours = std::exchange(oursPath_, QString());
    const QString theirs = std::exchange(theirsPath_, QString());

    QStringList files;
    const Mix& mix = withVideo_ ? hooks.mixVideo : hooks.mixAudio;
    if (counts(ours) && counts(theirs) && mix) {
        std::optional<QString> mixed;
        try {
            // With a picture the other side's file goes first, as start gives the video track to
            // that recorder alone.
            auto mixing = withVideo_ ? mix(theirs, ours) : mix(ours, theirs);
            mixed = co_await mixing;
        } catch (...) {
            debugLine(QStringLiteral("call recording: ") + errorText(std::current_exception()));
        }
        if (mixed && counts(*mixed)) {
            QFile::remove(ours);
            QFile::remove(theirs);
            files = {*mixed};
        }
    }
    // Reached without a mixer, with an empty side or after a failed mix. With 0 bytes of ours and
    // 40 kB of theirs, one file remains; with both filled, two, ours first.
    if (files.isEmpty()) {
        for (const QString& path : {ours, theirs})
            if (counts(path)) files.append(path);
    }
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) parts_.push_back({file.readAll(), extensionOf(path)});
    }
    // Comes last, as the parts are read from these files; removing a path that is already gone
    // just answers false.
    for (const QString& path : files + QStringList{ours, theirs}) QFile::remove(path);
}

}  // namespace velto
