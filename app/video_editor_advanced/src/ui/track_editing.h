#pragma once
// A track of the media editor handed to its sheet (start, length, volume or opacity, layer
// order) and, from there, to the suite's own editor of its kind: the photo editor for a photo,
// the audio editor for a sound, the simple video editor for the video. An edited file takes the
// track's place (the video's own sounds with it). The page starts these flows as its own tasks.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class EditPlayback;
class EditProject;
class MediaEditSession;
struct EditTrack;

class TrackEditing {
public:
    TrackEditing(QWidget* page, MediaEditSession& session, EditProject& project, EditPlayback& playback);

    // Whether start-up gave an editor for the track's kind.
    static bool offersEditor(const EditTrack& track);
    // The track's sheet, then its own editor when the member asks for it there.
    QCoro::Task<> edit(int id);

private:
    QCoro::Task<> openOwnEditor(int id);
    // The photo editor on the photo's bytes; the edited picture as a new PNG, or none.
    QCoro::Task<std::optional<QString>> editPhotoFile(QString path);

    QWidget* page_;
    MediaEditSession& session_;
    EditProject& project_;
    EditPlayback& playback_;
};

}  // namespace velto
