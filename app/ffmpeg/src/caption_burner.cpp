/*
 * Burns captions into a video part by part, so that a run that was interrupted can go on from the
 * parts already finished. captionVideo derives a work folder from the source and its captions and
 * queues the burn behind any other burn of that folder. burnInFolder encodes the parts that lack a
 * marker, without sound, then joins them with the source's audio and removes the folder. A failure
 * on the way throws and leaves the finished parts for the next run.
 */
#include "ffmpeg/src/caption_burner.h"

#include "ffmpeg/src/caption_picture.h"
#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/camera_media_exception.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace velto {

using std::chrono::milliseconds;

namespace {

// The name is what encoder.txt stores between runs; the arguments go into the FFmpeg command as
// they stand.
struct EncoderPlan {
    QString name;
    QStringList arguments;
};

const std::vector<EncoderPlan>& encoderPlans() {
    // encoderNamed hands out pointers into this list, so it has to live as long as the process and
    // stay unchanged.
    static const std::vector<EncoderPlan> plans{
        {"mediacodec", {"-c:v", "h264_mediacodec", "-b:v", "8M"}},
        {"videotoolbox", {"-c:v", "h264_videotoolbox", "-b:v", "8M"}},
        {"mpeg4", {"-c:v", "mpeg4", "-q:v", "2"}},
    };
    return plans;
}

// This platform has no hardware encoder or decoder: FFmpeg's mpeg4 and its own decoders.
const QStringList candidateEncoders{"mpeg4"};
// While this is false, an "hw" left in decoder.txt is ignored and "sw" is the one mode tried.
constexpr bool hardwareDecoder = false;

// Null for an unknown name, which is how the constructor rejects a stale encoder.txt. encodePart
// uses the result without a check, so a name added to candidateEncoders needs a plan of the same
// name.
const EncoderPlan* encoderNamed(const QString& name) {
    for (const auto& plan : encoderPlans())
        if (plan.name == name) return &plan;
    return nullptr;
}

// A missing file and an empty one both read as an empty text, which the constructor takes as
// nothing remembered.
QString readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Qt buffers writes, so a full disk may show only at the flush; without it the file could be
    // cut short with no error here.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw CameraMediaException(QStringLiteral("Could not add the captions."));
}

void report(const CaptionProgress& onProgress, double fraction, const QString& status) {
    if (onProgress) onProgress(std::clamp(fraction, 0.0, 1.0), status);
}

}  // namespace

// Resuming rests on this path being the same for the same key text: a later run finds its parts by
// it alone.
QString captionWorkFolder(const QString& keyText) {
    return QDir(AppFolders::temporaryChild(QStringLiteral("camera"))).filePath(QStringLiteral("captions-") + fingerprint(keyText));
}

QCoro::Task<QString> burnCaptions(QString path, QList<TimedWords> cues, std::chrono::microseconds from,
                                  CaptionProgress onProgress, std::optional<std::chrono::microseconds> to) {
    std::vector<CaptionEntry> entries = captionEntriesInRange(cues, from, to);
    // With no caption in the range the caller gets the source path itself, not a copy, and must
    // not delete it as a temporary file.
    if (entries.empty()) co_return path;
    const std::optional<QSize> size = co_await videoDisplaySize(path);
    if (!size) throw CameraMediaException(QStringLiteral("Could not read the video size."));
    const int width = size->width();
    const int height = size->height();
    // The size is captured by value because this function is copied into the queued burn and
    // called from there.
    std::function<QByteArray(const QString&)> picture = [width, height](const QString& text) {
        return captionPicture(text, width, height);
    };
    auto burning = captionVideo(path, std::move(entries), std::move(onProgress), std::move(picture),
                                captionStripTop(width, height));
    co_return co_await burning;
}

namespace {

// One burn of one video: its work folder and what earlier runs left there.
class CaptionBurn {
public:
    // Picks up the encoder and read mode that an earlier run found to work; an unknown name leaves
    // them unset, so encodePart tries its candidates again. The folder must already exist, as the
    // blank picture is written here.
    CaptionBurn(QString path, CaptionProgress onProgress, std::function<QByteArray(const QString&)> picture, int top,
                milliseconds total, const QString& folder)
        : path_(std::move(path)), onProgress_(std::move(onProgress)), picture_(std::move(picture)), top_(top),
          total_(total), work_(folder) {
        if (QString name = readTrimmed(work_.filePath("encoder.txt")); encoderNamed(name)) encoder_ = name;
        if (QString mode = readTrimmed(work_.filePath("decoder.txt")); mode == "sw" || (mode == "hw" && hardwareDecoder))
            mode_ = mode;
        blank_ = work_.filePath("blank.tga");
        if (!QFileInfo::exists(blank_)) writeFile(blank_, picture_(QString()));
    }

    QString partPath(int i) const {
        // Part 7 becomes part-0007.mp4.
        return work_.filePath(QStringLiteral("part-%1.mp4").arg(i, 4, 10, QLatin1Char('0')));
    }

    // Burns part i into its file; its caption pictures and list go whatever happens.
    QCoro::Task<> burnPart(int i, CaptionPart part, std::vector<CaptionEntry> entries, QString status) {
        QStringList pictures;
        const QString listPath = work_.filePath(QStringLiteral("p%1.txt").arg(i));
        auto cleanUp = [&] {
            for (const QString& file : pictures) QFile::remove(file);
            QFile::remove(listPath);
        };
        try {
            if (!entries.empty()) {
                const QString list = captionPictureList(entries, blank_, [&](int j, const QString& text) {
                    const QString file = work_.filePath(QStringLiteral("p%1-%2.tga").arg(i).arg(j));
                    // Listed before it is written, so that a picture whose write fails halfway is
                    // removed too.
                    pictures << file;
                    writeFile(file, picture_(text));
                    return file;
                });
                writeFile(listPath, list.toUtf8());
            }
            const QString usedList = entries.empty() ? QString() : listPath;
            auto encoding = encodePart(i, part, usedList, status);
            co_await encoding;
        } catch (...) {
            cleanUp();
            throw;
        }
        cleanUp();
    }

    QCoro::Task<QString> join(QStringList partPaths) {
        QStringList entries;
        for (const QString& partPath : partPaths) entries << concatFileEntry(partPath);
        const QString partsFile = work_.filePath("parts.txt");
        writeFile(partsFile, (entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        const QString output = fresh(QStringLiteral("mp4"));
        QString log;
        // Input 0 is the list of silent parts and input 1 the source, which supplies the sound and
        // metadata. The "?" lets a video without sound through. Streams are copied, not encoded
        // again, so the parts must share one codec and format; "-safe 0" lets the list hold
        // absolute paths.
        const QStringList arguments{"-y", "-f", "concat", "-safe", "0", "-i", partsFile, "-i", path_,
                                    "-map", "0:v", "-map", "1:a?", "-c", "copy", "-map_metadata", "1",
                                    "-movflags", "+faststart", output};
        const bool joined = co_await runFFmpeg(arguments, &log);
        if (joined) co_return output;
        debugLine(QStringLiteral("caption video join: ") + log);
        const QString line = lastError(log);
        throw CameraMediaException(line.isEmpty() ? QStringLiteral("Could not put the video together.")
                                                  : QStringLiteral("Could not put the video together: ") + line);
    }

    QString encoder() const { return encoder_.value_or(QString()); }
    QString mode() const { return mode_.value_or(QString()); }

private:
    // Tries the encoders and read modes in turn; the first that works is kept for later parts
    // and later runs.
    QCoro::Task<> encodePart(int i, CaptionPart part, QString listPath, QString status) {
        const QString seconds = secondsText(part.end - part.start);
        // A part without captions is still encoded, in the same pixel format, so that it fits the
        // others in join. Where there are captions, eof_action=pass lets the video run on bare
        // once the picture list ends.
        const QString graph = listPath.isEmpty()
                                  ? QStringLiteral("[0:v]format=yuv420p[out]")
                                  : QStringLiteral("[1:v]format=rgba[c];[0:v][c]overlay=0:%1:eof_action=pass,"
                                                   "format=yuv420p[out]")
                                        .arg(top_);
        // A remembered encoder is tried alone: if it fails on a later part, the burn fails and
        // does not fall back to another.
        const QStringList encoders = encoder_ ? QStringList{*encoder_} : candidateEncoders;
        QStringList modes;
        if (mode_) modes << *mode_;
        else if (hardwareDecoder) modes << "hw";
        if (!mode_) modes << "sw";
        // Progress is counted over the whole video: 15000 ms into a part that starts at 60000 ms,
        // of 120000 ms in total, reports 0.625.
        auto onTime = [&](qint64 processed) {
            report(onProgress_, double(part.start.count() + processed) / double(total_.count()), status);
        };
        QString kept;
        for (const QString& encoder : encoders) {
            for (const QString& mode : modes) {
                // "-ss" and "-t" before the input make FFmpeg read just this part, with its
                // timestamps starting near zero. "-y" replaces what an unfinished run left under
                // the same name, and "-an" drops the sound that join takes from the source.
                QStringList arguments{"-y", "-ss", secondsText(part.start), "-t", seconds, "-i", path_};
                if (!listPath.isEmpty()) arguments << "-f" << "concat" << "-safe" << "0" << "-i" << listPath;
                arguments << "-filter_complex" << graph << "-map" << "[out]" << "-an" << encoderNamed(encoder)->arguments
                          << "-t" << seconds << partPath(i);
                QString log;
                if (co_await runFFmpeg(arguments, &log, onTime)) {
                    // Written only after a run has succeeded, so a choice that failed is not
                    // carried into the next run.
                    if (!encoder_) writeFile(work_.filePath("encoder.txt"), encoder.toUtf8());
                    if (!mode_) writeFile(work_.filePath("decoder.txt"), mode.toUtf8());
                    encoder_ = encoder;
                    mode_ = mode;
                    co_return;
                }
                debugLine(QStringLiteral("caption video part %1 (%2, %3): ").arg(i).arg(encoder, mode) + log);
                // Later failures replace earlier ones: the exception carries the last attempt's
                // error, and the others are in the debug log.
                kept = lastError(log);
            }
        }
        throw CameraMediaException(kept.isEmpty() ? QStringLiteral("Could not add the captions.")
                                                  : QStringLiteral("Could not add the captions: ") + kept);
    }

    QString path_;
    CaptionProgress onProgress_;
    std::function<QByteArray(const QString&)> picture_;
    int top_;
    milliseconds total_;
    QDir work_;
    QString blank_;
    std::optional<QString> encoder_;
    std::optional<QString> mode_;
};

// Burns the parts into `folder` that earlier runs left undone, then joins them.
QCoro::Task<QString> burnInFolder(QString path, std::vector<CaptionEntry> entries, CaptionProgress onProgress,
                                  std::function<QByteArray(const QString&)> picture, int top, milliseconds total,
                                  QString folder) {
    const std::vector<CaptionPart> parts = captionParts(total);
    // Must come before CaptionBurn is built, whose constructor may write into the folder.
    QDir().mkpath(folder);
    CaptionBurn burn(path, onProgress, std::move(picture), top, total, folder);

    QStringList partPaths;
    // Holds only parts burned in this run; parts skipped as done add no time to what captionStatus
    // is given.
    std::vector<milliseconds> timings;
    for (int i = 0; i < int(parts.size()); ++i) {
        const QString partPath = burn.partPath(i);
        const QString marker = partPath + ".ok";
        partPaths << partPath;
        // Both files are needed: a part without its marker may be a half-written encode, so it is
        // burned again.
        if (QFileInfo::exists(marker) && QFileInfo::exists(partPath)) continue;  // done by an earlier run

        const QString status = captionStatus(i, int(parts.size()), timings);
        report(onProgress, double(parts[size_t(i)].start.count()) / double(total.count()), status);
        QElapsedTimer took;
        took.start();
        auto burning = burn.burnPart(i, parts[size_t(i)], entriesOfPart(entries, parts[size_t(i)]), status);
        co_await burning;
        // Comes after the burn has returned; written any earlier, it would pass off a broken part
        // as finished.
        writeFile(marker, "ok");
        timings.push_back(milliseconds(took.elapsed()));
        debugLine(QStringLiteral("caption video: minute %1 of %2 took %3s (%4, %5 reading)")
                      .arg(i + 1)
                      .arg(parts.size())
                      .arg(took.elapsed() / 1000)
                      .arg(burn.encoder(), burn.mode()));
    }

    report(onProgress, 1.0, QStringLiteral("Putting the video together"));
    auto joining = burn.join(partPaths);
    const QString joined = co_await joining;
    auto readying = whatsappReady(joined);
    const QString result = co_await readying;
    // Reached only when joining and the step after it have succeeded. An exception before this
    // keeps the parts, so the next run has only the joining left to do.
    QDir(folder).removeRecursively();
    co_return result;
}

}  // namespace

QCoro::Task<QString> captionVideo(QString path, std::vector<CaptionEntry> entries, CaptionProgress onProgress,
                                  std::function<QByteArray(const QString&)> picture, int top) {
    entries = usableCaptions(std::move(entries));
    if (entries.empty()) throw CameraMediaException(QStringLiteral("There are no captions to add."));
    const auto length = co_await videoLength(path);
    if (!length || length->count() <= 0)
        throw CameraMediaException(QStringLiteral("Could not read how long the video is."));

    const QFileInfo source(path);
    // Size and modification time are in the key so that a file changed under the same path does
    // not pick up parts of its older content.
    const QString folder = captionWorkFolder(
        captionKeyText(path, source.size(), source.lastModified().toMSecsSinceEpoch(), top, entries));
    // Burns of one video and captions share a work folder: the second waits for the first, which
    // would otherwise find and remove its parts.
    static std::map<QString, SerialQueue> burnsByFolder;
    // References into a std::map survive changes to other entries, so this one holds while other
    // burns come and go. The map has no lock, so calls must stay on one thread.
    SerialQueue& queue = burnsByFolder[folder];
    const milliseconds total = *length;
    // The job captures copies, so it does not lean on this coroutine's variables while it waits
    // its turn.
    auto burning = queue.submit<QString>([=]() { return burnInFolder(path, entries, onProgress, picture, top, total, folder); });
    // The failure is held back so that the queue is tidied up on both outcomes before it is thrown
    // on.
    std::exception_ptr failure;
    QString result;
    try {
        result = co_await burning;
    } catch (...) {
        failure = std::current_exception();
    }
    // Looked up afresh, since another burn of this folder may have erased the entry already. A
    // queue that is not idle stays, because other burns still depend on it.
    if (const auto entry = burnsByFolder.find(folder); entry != burnsByFolder.end() && entry->second.isIdle())
        burnsByFolder.erase(entry);
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

}  // namespace velto
