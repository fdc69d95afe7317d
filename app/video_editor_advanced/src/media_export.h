#pragma once
// Saving a media editor project as one MP4 by one FFmpeg run, with progress and a way to stop
// it. The editor page starts one export at a time and keeps its MediaExport while it runs.
#include "video_editor_advanced/src/edit_project.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class FFmpegCancel;

// The handle of one export run. cancel() may come at any time and more than once: once the
// run has started it stops FFmpeg at once; before that it only marks the handle, and the run,
// left to end, is then thrown away as stopped.
class MediaExport {
public:
    MediaExport() = default;
    MediaExport(const MediaExport&) = delete;
    MediaExport& operator=(const MediaExport&) = delete;

    void cancel();
    bool cancelled() const { return cancelled_; }
    // Whether the runner has started this handle's run and it still runs.
    bool running() const { return !run_.isNull(); }

private:
    friend class ProjectExporter;
    QPointer<FFmpegCancel> run_;
    bool cancelled_ = false;
};

struct ExportOptions {
    std::optional<QString> name;             // the member's file name, without extension
    std::function<void(double)> progress{};  // 0 to 1
};

// Writes the project and answers the new file's path. Every failure, a stop included, is a
// CameraMediaException with its sentence; a stopped or failed run leaves no file.
QCoro::Task<QString> exportProject(EditProject project, std::shared_ptr<MediaExport> handle,
                                   ExportOptions options = {});

}  // namespace velto
