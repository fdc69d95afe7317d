/*
 * Turns a project into a file by running FFmpeg with an encoder set, going on to the next set if
 * the run fails. The exporter and the caller share a MediaExport: the exporter lends it a pointer
 * to the current run's cancel object, and the caller's cancel() sets a flag and signals through
 * that pointer. Each way out of a run takes the pointer back, and each but success discards the
 * output.
 */
#include "video_editor_advanced/src/media_export.h"

#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/debug_line.h"
#include "video_editor_advanced/src/edit_files.h"

#include <algorithm>

namespace velto {

namespace {

// The video encoder option sets tried in order.
std::vector<QStringList> encoders() { return {QStringList{"-c:v", "mpeg4", "-q:v", "2"}}; }

QString lastNonBlankLine(const QString& log) {
    const QStringList lines = log.split(QLatin1Char('\n'));
    // Read from the end, since the last line with text is the one shown to the member; an
    // all-blank log gives an empty string.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (!line->trimmed().isEmpty()) return line->trimmed();
    return {};
}

}  // namespace

void MediaExport::cancel() {
    // The flag is set even with no run to signal, because the exporter reads it after the run
    // ends.
    cancelled_ = true;
    if (run_) run_->cancel();
}

// Runs the encoder option sets one after another for exportProject, and is the one that
// records each run in the handle.
class ProjectExporter {
public:
    ProjectExporter(EditProject project, std::shared_ptr<MediaExport> handle, ExportOptions options)
        : project_(std::move(project)), handle_(handle ? std::move(handle) : std::make_shared<MediaExport>()),
          options_(std::move(options)) {}

    QCoro::Task<QString> run() {
        // Checked before an output name is taken, so a project with a problem leaves nothing to
        // discard.
        if (const auto problem = project_.problem()) throw CameraMediaException(*problem);
        const double total = project_.savedLength();
        QString lastLog;
        for (const QStringList& encoder : encoders()) {
            const QString output = options_.name ? edit_files::namedFile(*options_.name) : edit_files::fresh("mp4");
            FFmpegCancel cancel;
            // The cancel object is a local of this loop pass, so the handle must let go of it
            // before the pass ends.
            handle_->run_ = &cancel;
            auto onTime = [this, total](qint64 processed) {
                // A processed value of 1500 with a total of 3 reports 0.5; the clamp keeps an
                // overshoot at 1.
                if (total > 0 && options_.progress) options_.progress(std::clamp(double(processed) / 1000.0 / total, 0.0, 1.0));
            };
            auto running = FFmpegRunner::instance().run(project_.ffmpegArgs(output, encoder), onTime, &cancel);
            FFmpegSession session;
            try {
                session = co_await running;
            } catch (...) {
                handle_->run_ = nullptr;
                edit_files::discard(output);
                throw;
            }
            handle_->run_ = nullptr;
            // Tested before success: a run that completed despite a stop is still thrown away.
            if (handle_->cancelled()) {
                edit_files::discard(output);
                throw CameraMediaException(QStringLiteral("Stopped."));
            }
            if (session.succeeded()) {
                if (options_.progress) options_.progress(1);
                co_return output;
            }
            lastLog = session.log;
            debugLine(QStringLiteral("media edit: ") + lastLog);
            edit_files::discard(output);
        }
        const QString line = lastNonBlankLine(lastLog);
        throw CameraMediaException(line.isEmpty() ? QStringLiteral("Could not make the file.")
                                                  : QStringLiteral("Could not make the file. (%1)").arg(line));
    }

private:
    EditProject project_;
    std::shared_ptr<MediaExport> handle_;
    ExportOptions options_;
};

QCoro::Task<QString> exportProject(EditProject project, std::shared_ptr<MediaExport> handle, ExportOptions options) {
    // run() works on the exporter's members while suspended, so the exporter must live in this
    // frame until the wait is over.
    ProjectExporter exporter(std::move(project), std::move(handle), std::move(options));
    auto running = exporter.run();
    const QString path = co_await running;
    co_return path;
}

}  // namespace velto
