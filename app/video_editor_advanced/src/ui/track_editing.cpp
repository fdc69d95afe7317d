/*
 * Carries one track from its sheet into the project and, if asked, through an editor that hands
 * back a new file. Control runs from edit to openOwnEditor, and for a photo on to editPhotoFile.
 * Each flow suspends while a sheet, an editor or a probe is at work, so tracks are held by id and
 * looked up again after waiting, and a StillShown on the page is checked before members are used
 * again. Changes to the project go through the session's change.
 */
#include "video_editor_advanced/src/ui/track_editing.h"

#include "media/src/camera_media_exception.h"
#include "media/src/media_player.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "video_editor_advanced/src/edit_playback.h"
#include "video_editor_advanced/src/media_imports.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"
#include "video_editor_advanced/src/ui/media_edit_session.h"
#include "video_editor_advanced/src/ui/track_edit_sheet.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>

namespace velto {

TrackEditing::TrackEditing(QWidget* page, MediaEditSession& session, EditProject& project, EditPlayback& playback)
    : page_(page), session_(session), project_(project), playback_(playback) {}

// The photo test comes first because a photo can carry the video kind, as the photo layers in the
// project tests do.
bool TrackEditing::offersEditor(const EditTrack& track) {
    if (track.isStill) return bool(MediaEditPage::hooks.editPhoto);
    if (track.kind == TrackKind::audio) return bool(MediaEditPage::hooks.editAudioRecording);
    return bool(MediaEditPage::hooks.editVideo);
}

QCoro::Task<> TrackEditing::edit(int id) {
    StillShown shown(page_);
    playback_.stop();
    session_.redraw();
    const EditTrack* track = project_.trackWithId(id);
    if (!track) co_return;
    const double origin = project_.origin();
    const bool sound = track->kind == TrackKind::audio;
    // Layer moves reach the project while the sheet is still open, so cancelling the sheet does
    // not take them back.
    TrackSheetHost host{.moveLayer = guardedCallback(page_, [this](int layer, bool up) {
                            session_.change([&] { project_.moveLayer(layer, up); });
                        }),
                        .offersEditor = offersEditor(*track)};
    auto asking = guarded(page_, editTrackSheet(page_, *track, origin, project_.layers(), std::move(host)));
    const std::optional<TrackSheetAnswer> answer = co_await asking;
    // The page is tested before anything else, since project_ and session_ may only be used while
    // it is still there.
    if (!shown || !answer) co_return;
    // The pointer from before the wait may be stale by now, so the track is looked up afresh; a
    // track removed meanwhile ends the flow.
    EditTrack* edited = project_.trackWithId(id);
    if (!edited) co_return;
    session_.change([&] {
        if (answer->start) {
            // The answer counts from the origin read before the sheet opened: with an origin of 7,
            // an answer of -2 gives a start of 5. The clamp allows an hour before the origin and a
            // day after it.
            const double start = origin + std::clamp(*answer->start, -3600.0, 86400.0);
            // The video moves through moveVideo so that its linked sounds shift with it; setting
            // its start directly would leave them behind.
            if (project_.video && project_.video->id == id) {
                project_.moveVideo(start);
            } else {
                edited->start = start;
            }
        }
        if (answer->length) edited->setPlayLength(std::clamp(*answer->length, 0.2, 86400.0));
        if (sound) {
            edited->volume = answer->level;
            // The track may keep a volume above 1, but a live player is given at most 1.
            if (MediaPlayer* player = playback_.playerOf(id)) player->setVolume(std::clamp(answer->level, 0.0, 1.0));
        } else {
            edited->opacity = answer->level;
        }
        session_.markUnsaved();
    });
    if (answer->result == QLatin1String("editor")) {
        auto opening = openOwnEditor(id);
        co_await opening;
    }
}

// Returns none when the editor gives no picture or the page has gone, and throws when reading or
// writing fails; openOwnEditor turns the throw into a message.
QCoro::Task<std::optional<QString>> TrackEditing::editPhotoFile(QString path) {
    StillShown shown(page_);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw CameraMediaException(QStringLiteral("Could not read the photo."));
    auto editing = guarded(page_, MediaEditPage::hooks.editPhoto(page_, file.readAll()));
    const std::optional<QByteArray> bytes = co_await editing;
    if (!bytes || !shown) co_return std::nullopt;
    // The microsecond stamp gives each edit a path of its own. The caller takes an unchanged path
    // to mean that nothing was edited.
    const QString named = QStringLiteral("layer_%1.png")
                              .arg(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    const QString written = QDir(QDir::tempPath()).filePath(named);
    QFile out(written);
    // A short write counts as a failure, and the flush brings out errors that buffering would hide
    // until the file closes.
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.flush()) {
        throw CameraMediaException(QStringLiteral("Could not keep the edited photo."));
    }
    co_return written;
}

QCoro::Task<> TrackEditing::openOwnEditor(int id) {
    StillShown shown(page_);
    const EditTrack* found = project_.trackWithId(id);
    if (!found) co_return;
    // This is a copy, not the pointer, because the old path is still needed after the track has
    // taken the new one: it tells which linked sounds came from the same file.
    const EditTrack track = *found;
    auto editing = attempt([&] {
        if (track.isStill) return editPhotoFile(track.path);
        if (track.kind == TrackKind::audio)
            return guarded(page_, MediaEditPage::hooks.editAudioRecording(page_, track.path));
        return guarded(page_, MediaEditPage::hooks.editVideo(page_, track.path));
    });
    const Attempt<std::optional<QString>> gave = co_await editing;
    if (!shown) co_return;
    if (!gave) {
        session_.say(errorText(gave.failure()));
        co_return;
    }
    const std::optional<QString> path = *gave;
    if (!path || *path == track.path) co_return;
    if (track.isStill) {
        // A photo needs no probing: only its path changes, and its length, start and layer stay.
        session_.change([&] {
            if (EditTrack* still = project_.trackWithId(id)) still->path = *path;
            session_.markUnsaved();
        });
        co_return;
    }
    auto probing = guarded(page_, probeMedia(*path));
    const std::optional<MediaProbe> probe = co_await probing;
    if (!shown) co_return;
    if (!probe) {
        session_.say(QStringLiteral("The edited file could not be read."));
        co_return;
    }
    EditTrack* edited = project_.trackWithId(id);
    if (!edited) co_return;
    const bool isVideo = project_.video && project_.video->id == id;
    session_.change([&] {
        edited->path = *path;
        edited->length = probe->duration;
        // Trim and extension were set against the old file's length, so the edited file starts out
        // at its own full length.
        edited->trimmedTo.reset();
        edited->extendedTo.reset();
        // An edited sound no longer matches the video's own, so it is unlinked and a later edit of
        // the video will not overwrite it.
        if (edited->kind == TrackKind::audio) edited->linked = false;
        if (isVideo) {
            for (EditTrack& sound : project_.audio) {
                // Sounds that were unlinked or come from another file keep their path and length.
                if (!sound.linked || sound.path != track.path) continue;
                sound.path = *path;
                sound.length = probe->duration;
                sound.trimmedTo.reset();
                sound.extendedTo.reset();
                playback_.dropPlayer(sound.id);
            }
        }
        session_.markUnsaved();
    });
    playback_.dropPlayer(id);
    if (isVideo) {
        // Loading comes after the change, so the session is given the video with its new path and
        // length.
        auto loading = session_.loadVideo(*project_.video);
        co_await loading;
    }
}

}  // namespace velto
