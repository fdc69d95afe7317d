#pragma once
// Brings files into the media editor's project. A file is read by probe: a video takes the
// video's place with its own sound (after asking when there is one), a sound is appended;
// photos become a layer over the video, the still, or a slideshow; files come from the file
// dialog or from a link. Where the lengths differ it asks how to settle them. The page starts
// these flows as its own tasks.
#include "platform/src/file_type_group.h"
#include "video_editor_advanced/src/edit_project.h"
#include "video_editor_advanced/src/media_imports.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QWidget;

namespace velto {

class EditPlayback;
class MediaEditSession;

class MediaIntake {
public:
    MediaIntake(QWidget* page, MediaEditSession& session, EditProject& project, EditPlayback& playback);

    static bool isImage(const QString& name);

    // The file at `path`, named by its last part.
    QCoro::Task<> addFile(QString path);
    QCoro::Task<> pickVideo();
    QCoro::Task<> pickSound();
    QCoro::Task<> pickPhotos();
    QCoro::Task<> askLink();

private:
    QCoro::Task<> addPath(QString path, QString name);
    QCoro::Task<> place(QString path, QString name, MediaProbe probe);
    QCoro::Task<> askLength(int soundId);
    QCoro::Task<> addPhotos(std::vector<std::pair<QString, QString>> photos);
    // How long each photo shows; 0 or less: until the end of what is there.
    QCoro::Task<std::optional<double>> askPhotoLength(int count);
    // Over the video, on a new layer from the playhead or after a chosen layer's last photo.
    QCoro::Task<> layPhotos(std::vector<std::pair<QString, QString>> photos, double length);
    // Without a video: one photo is the still, more become a slideshow video.
    QCoro::Task<> addStills(std::vector<std::pair<QString, QString>> photos, double length);
    QCoro::Task<std::optional<int>> askPhotoLayer();
    QCoro::Task<> pick(FileTypeGroup types);

    QWidget* page_;
    MediaEditSession& session_;
    EditProject& project_;
    EditPlayback& playback_;
};

}  // namespace velto
