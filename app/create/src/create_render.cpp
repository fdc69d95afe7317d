/*
 * Turns the strip into post files one clip at a time. A video clip adds its own path; for any
 * other clip the picture is read, painted with the overlays and caption of its moment, encoded as
 * PNG and written, each step awaited before the next. A running start time ties each clip to the
 * project's timeline, on which overlays and captions are placed. stop() sets a flag that run()
 * looks at only between clips, so a picture already begun can still be written.
 */
#include "create/src/create_render.h"

#include "create/src/create_folder_work.h"
#include "create/src/create_frames.h"
#include "create/src/create_helpers.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/off_loop.h"

#include <QDir>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace velto {

const QString CreateRender::tooManyClips =
    QStringLiteral("Here a post goes as pictures, at most 10. Take some out, or make it on your phone as one video.");
const QString CreateRender::stopped = QStringLiteral("Stopped.");

CreateRender::CreateRender(CreateProject project, QString folder, CreateFrames& frames)
    : project_(std::move(project)), folder_(std::move(folder)), frames_(frames) {}

CreateRender::CreateRender(CreateProject project, QString folder)
    : CreateRender(std::move(project), std::move(folder), CreateFrames::shared()) {}

// One video clip is enough for the line about cuts, sound and words, trimmed or not; one clip with
// a filter other than "original" is enough for the filters.
QStringList CreateRender::leftOutOf(const CreateProject& project) {
    QStringList names;
    const auto any = [&](auto test) { return std::any_of(project.clips.begin(), project.clips.end(), test); };
    if (project.music) names << QStringLiteral("the music");
    if (!project.voices.empty()) names << QStringLiteral("the voice-over");
    if (any([](const CreateClip& clip) { return clip.kind == ClipKind::video; }))
        names << QStringLiteral("video cuts, sound and words");
    if (any([](const CreateClip& clip) { return clip.filter != QStringLiteral("original"); }))
        names << QStringLiteral("the filters");
    return names;
}

QCoro::Task<CreateOutput> CreateRender::run() {
    if (project_.clips.empty()) co_return CreateOutput{};
    // Videos count towards the limit too, and the check comes before anything is written.
    if (int(project_.clips.size()) > maxClips) throw CameraMediaException(tooManyClips);
    const double total = project_.total();
    const int count = int(project_.clips.size());
    CreateOutput output;
    double start = 0;
    for (int n = 1; n <= count; ++n) {
        if (stopped_) throw CameraMediaException(stopped);
        const CreateClip clip = project_.clips[size_t(n - 1)];
        // The share counts clips already finished: the third of four shows 0.5, and 1 is reached
        // only after the loop.
        progress_.setValue(CreateProgress{std::clamp(double(n - 1) / count, 0.0, 1.0),
                                          QStringLiteral("Making %1 of %2…").arg(n).arg(count)});
        const double length = clip.length();
        const double clipStart = start;
        // Moved on before the video branch leaves the round, so later pictures keep their true
        // place: after a 4 s video and a 3 s photo the next clip starts at 7.
        start += length;
        const QString path = createPath(folder_, clip.file);
        if (clip.kind == ClipKind::video) {
            // A reference that names no file of the draft gives the post nothing.
            if (!path.isEmpty()) output.files << path;
            continue;
        }
        std::optional<QImage> picture;
        if (std::optional<CreateFrames::Pending> reading = frames_.ofClip(clip, folder_)) {
            CreateFrames::Pending pending = *reading;
            picture = co_await pending;
        }
        std::vector<CreateOverlay> overlays;
        for (const CreateOverlay& overlay : project_.overlays) {
            // Touching ends do not count: an overlay over 0 to 3 is not painted on a clip starting
            // at 3. One without an end lasts to the end of the post.
            if (overlay.start < clipStart + length && overlay.end.value_or(total) > clipStart) overlays.push_back(overlay);
        }
        // A still picture carries one caption, so the middle of the clip decides: a 4 s clip
        // starting at 3 asks for the caption at 5.
        const std::optional<TimedWords> caption =
            project_.captionsOn ? project_.captionAt(clipStart + length / 2) : std::nullopt;
        QFuture<QImage> painting = CreateFrames::frame(project_, clip, picture, overlays, caption);
        const QImage frame = co_await painting;
        QFuture<QByteArray> encoding = CreateFrames::png(frame);
        const QByteArray bytes = co_await encoding;
        if (bytes.isEmpty()) throw CameraMediaException(QStringLiteral("The picture could not be made."));
        // The number is the clip's place in the strip, so with a video second the pictures are
        // made_1 and made_3.
        const QString target = QDir(folder_).filePath(QStringLiteral("made_%1.png").arg(n));
        try {
            // A draft of text screens only may have no folder yet.
            auto writing = offLoop([folder = folder_, target, bytes] {
                createFolders::make(folder);
                createFolders::writeFile(target, bytes);
                return true;
            });
            co_await writing;
        } catch (const std::runtime_error& error) {
            throw CameraMediaException(QStringLiteral("The picture could not be saved: ") + QString::fromUtf8(error.what()));
        }
        output.files << target;
    }
    progress_.setValue(CreateProgress{1, QStringLiteral("Done")});
    output.leftOut = leftOutOf(project_);
    co_return output;
}

void CreateRender::stop() {
    stopped_ = true;
    FFmpegRunner::instance().cancelAll();
}

}  // namespace velto
