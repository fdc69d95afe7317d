/*
 * Brings files into the project from a path, a file dialog or a link. Single files meet in
 * addPath, which sends pictures to addPhotos by their name and probes the rest for place to put in
 * as the video or a sound. Photos become layers when there is a video; without one, a single photo
 * becomes a still and several are made into a slideshow that goes back through place. The flows
 * are coroutines that wait on dialogs and file work, during which the page can close or the
 * project change, so they check that the page is still shown before touching it again. The project
 * is altered directly, while selection, redraw and draft go through the session.
 */
#include "video_editor_advanced/src/ui/media_intake.h"

#include "media/src/ui/open_file_dialog.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "video_editor_advanced/src/edit_clock.h"
#include "video_editor_advanced/src/edit_playback.h"
#include "video_editor_advanced/src/media_download.h"
#include "video_editor_advanced/src/ui/media_edit_session.h"
#include "video_editor_advanced/src/ui/photo_length_dialog.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace velto {

namespace {

const FileTypeGroup& videoFiles() {
    static const FileTypeGroup group{QStringLiteral("Videos"),
                                     {QStringLiteral("video/*")},
                                     {QStringLiteral("public.movie")},
                                     {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                      QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("3gp"),
                                      QStringLiteral("avi")}};
    return group;
}

const FileTypeGroup& soundFiles() {
    static const FileTypeGroup group{QStringLiteral("Sounds"),
                                     {QStringLiteral("audio/*")},
                                     {QStringLiteral("public.audio")},
                                     {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                      QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("flac"),
                                      QStringLiteral("opus"), QStringLiteral("wma")}};
    return group;
}

// The suffixes are the ones isImage accepts. The two lists belong together: a photo chosen here
// skips that test, but the same file arriving through addFile depends on it.
const FileTypeGroup& photoFiles() {
    static const FileTypeGroup group{QStringLiteral("Photos"),
                                     {QStringLiteral("image/*")},
                                     {QStringLiteral("public.image")},
                                     {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                      QStringLiteral("heic")}};
    return group;
}

QString nameOf(const QString& path) {
    // Both separators count, so "C:\clips\a.mp4" gives "a.mp4". With neither, the index is -1 and
    // the whole string is returned; a path ending in a separator gives an empty name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString trackLabel(const EditTrack& track) {
    return track.kind == TrackKind::video ? QStringLiteral("The video") : QLatin1Char('"') + track.name + QLatin1Char('"');
}

}  // namespace

// The project, playback and session are kept by reference, so they have to outlive this object.
MediaIntake::MediaIntake(QWidget* page, MediaEditSession& session, EditProject& project, EditPlayback& playback)
    : page_(page), session_(session), project_(project), playback_(playback) {}

// Goes by the suffix alone, in either case: "Photo.JPEG" is an image and "photo.jpg.mp4" is not.
// The file is not opened.
bool MediaIntake::isImage(const QString& name) {
    static const QRegularExpression images(QStringLiteral("\\.(jpe?g|png|webp|bmp|gif|heic)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return images.match(name).hasMatch();
}

QCoro::Task<> MediaIntake::addFile(QString path) {
    auto adding = addPath(path, nameOf(path));
    co_await adding;
}

QCoro::Task<> MediaIntake::pickVideo() {
    auto picking = pick(videoFiles());
    co_await picking;
}

QCoro::Task<> MediaIntake::pickSound() {
    auto picking = pick(soundFiles());
    co_await picking;
}

QCoro::Task<> MediaIntake::addPath(QString path, QString name) {
    // The name decides here, not the path: for a download it comes from the link and can differ
    // from the name of the file on disk.
    if (isImage(name)) {
        auto adding = addPhotos({{name, path}});
        co_await adding;
        co_return;
    }
    StillShown shown(page_);
    session_.setBusy(QStringLiteral("Reading ") + name + QStringLiteral("…"));
    auto probing = guarded(page_, probeMedia(path));
    const std::optional<MediaProbe> probe = co_await probing;
    // The page owns this object and is also the session, so once it is gone neither may be used,
    // not even to clear the busy layer.
    if (!shown) co_return;
    session_.setBusy(std::nullopt);
    if (!probe) {
        session_.say(QStringLiteral("That is not a video or sound this editor can read."));
        co_return;
    }
    auto placing = place(path, name, *probe);
    co_await placing;
}

QCoro::Task<> MediaIntake::place(QString path, QString name, MediaProbe probe) {
    StillShown shown(page_);
    // New media lines up with the start of the project as it stands; the first item of an empty
    // project starts at 0.
    const double start = project_.isEmpty() ? 0 : project_.origin();
    if (probe.hasVideo) {
        if (project_.video) {
            auto asking = guarded(page_, veltoConfirm(page_, QStringLiteral("Replace the video?"),
                                                      {.words = QStringLiteral("This editor holds one video. The new one "
                                                                               "takes its place, and its sound.")}));
            const bool replace = co_await asking;
            // Nothing has been changed up to this point, so declining leaves the old video and its
            // sound as they were.
            if (!shown || !replace) co_return;
        }
        // Has to come before the new track is set, or the old video's own sounds would stay in the
        // project beside the new one.
        session_.dropVideo();
        EditTrack video;
        video.id = project_.nextId();
        video.kind = TrackKind::video;
        video.path = path;
        video.name = name;
        video.length = probe.duration;
        video.start = start;
        project_.video = video;
        session_.markUnsaved();
        // Follows the assignment above because it is handed the stored track, not the local copy.
        if (probe.hasAudio) project_.addVideoSound(*project_.video);
        // Shows the new track on the timeline before the player has opened the file; selecting it
        // and moving the playhead wait for the loading.
        session_.redraw();
        auto loading = session_.loadVideo(video);
        co_await loading;
        if (!shown) co_return;
        // The track is already in the project, so the change holds just the selection; running it
        // through change also redraws and keeps the draft.
        session_.change([&] { session_.select(video.id); });
        playback_.seek(project_.origin());
        for (const EditTrack& sound : project_.audio) {
            // Linked sounds are passed over, as they came with the video.
            if (sound.linked || !project_.lengthMismatch(sound)) continue;
            auto askingLength = askLength(sound.id);
            co_await askingLength;
            // Asks about the first mismatching sound only. Leaving the loop is also necessary
            // because the project's sounds can change while the dialog is open, which would
            // invalidate the iteration.
            break;
        }
    } else {
        EditTrack sound;
        sound.id = project_.nextId();
        sound.kind = TrackKind::audio;
        sound.path = path;
        sound.name = name;
        sound.length = probe.duration;
        sound.start = start;
        project_.audio.push_back(sound);
        session_.markUnsaved();
        session_.change([&] { session_.select(sound.id); });
        if (project_.lengthMismatch(project_.audio.back())) {
            auto asking = askLength(sound.id);
            co_await asking;
        }
    }
    // Checked again because the length question above can outlast the page.
    if (shown) session_.redraw();
}

// Offers to even out a sound and the track it is compared with, and does nothing when the sound is
// gone or the lengths agree. For a 12 second video and an 8 second sound the choices are to leave
// them, trim the video or repeat the sound; with the lengths reversed, to leave them, trim the
// sound or hold the video's last frame.
QCoro::Task<> MediaIntake::askLength(int soundId) {
    StillShown shown(page_);
    EditTrack* sound = project_.trackWithId(soundId);
    const auto pair = sound ? project_.lengthMismatch(*sound) : std::nullopt;
    if (!pair) co_return;
    const EditTrack longer = *pair->first;
    const EditTrack shorter = *pair->second;
    const QString words = trackLabel(longer) + QStringLiteral(" runs ") + editClock(longer.playLength()) + QStringLiteral(", ") +
                          trackLabel(shorter).toLower() + QStringLiteral(" runs ") + editClock(shorter.playLength()) +
                          QLatin1Char('.');
    const QString extend = shorter.kind == TrackKind::video ? QStringLiteral("Extend the video (hold the last frame)")
                                                            : QStringLiteral("Extend the sound (repeat it)");
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = QStringLiteral("straighten")};
    parts.title = QStringLiteral("The lengths differ");
    parts.content = [words](QWidget* parent) {
        auto* label = new QLabel(words, parent);
        label->setWordWrap(true);
        return label;
    };
    // "Leave them" closes with an invalid QVariant, which the check after the dialog treats like a
    // dismissed dialog.
    parts.actions = {DialogAction::closing(QStringLiteral("Leave them"), DialogButtonKind::text, QVariant()),
                     DialogAction::closing(QStringLiteral("Trim ") + trackLabel(longer).toLower(), DialogButtonKind::text,
                                           int(LengthFix::trimLonger)),
                     DialogAction::closing(extend, DialogButtonKind::filled, int(LengthFix::extendShorter))};
    auto asking = guarded(page_, veltoDialog(page_, std::move(parts)));
    const std::optional<QVariant> answer = co_await asking;
    if (!shown || !answer || !answer->isValid()) co_return;
    // The sound and the pair are looked up afresh by id, since the pointers taken before the
    // dialog may no longer lead to live tracks. If the mismatch has gone in the meantime, the
    // answer is dropped.
    sound = project_.trackWithId(soundId);
    const auto now = sound ? project_.lengthMismatch(*sound) : std::nullopt;
    if (!now) co_return;
    session_.change([&] { EditProject::fixLength(*now, LengthFix(answer->toInt())); });
}

// One length is asked for and used for the whole batch. A still in the video's place counts as the
// video, so photos added after it become layers rather than replacing it.
QCoro::Task<> MediaIntake::addPhotos(std::vector<std::pair<QString, QString>> photos) {
    if (photos.empty()) co_return;
    StillShown shown(page_);
    auto asking = askPhotoLength(int(photos.size()));
    const std::optional<double> length = co_await asking;
    if (!shown || !length) co_return;
    // Tested after the question, so the branch follows the project as it is once the answer
    // arrives.
    if (project_.video) {
        auto laying = layPhotos(std::move(photos), *length);
        co_await laying;
    } else {
        auto adding = addStills(std::move(photos), *length);
        co_await adding;
    }
}

QCoro::Task<std::optional<double>> MediaIntake::askPhotoLength(int count) {
    // With a video or sound present, the dialog is told which of them the photos go with, and an
    // answer that is not above 0 later means sharing out its time. In an empty project there is
    // nothing to share, so a plain number is asked for.
    if (project_.video || !project_.audio.empty()) {
        // The qualification is needed: the member function of the same name hides the free one.
        auto asking = guarded(page_, velto::askPhotoLength(page_, count, project_.video ? QStringLiteral("the video")
                                                                                        : QStringLiteral("the sound")));
        co_return co_await asking;
    }
    auto asking = guarded(page_, askNumber(page_, photoLength::shortest,
                                            count == 1 ? QStringLiteral("How long does the photo show?")
                                                       : QStringLiteral("How long does each photo show?"),
                                            QStringLiteral("seconds"),
                                            {.decimals = true, .initial = 5, .max = photoLength::longest,
                                             .okLabel = QStringLiteral("Next")}));
    co_return co_await asking;
}

QCoro::Task<> MediaIntake::layPhotos(std::vector<std::pair<QString, QString>> photos, double length) {
    StillShown shown(page_);
    auto choosing = askPhotoLayer();
    const std::optional<int> chosen = co_await choosing;
    if (!shown || !chosen) co_return;
    // 0 stands for a new layer, the value askPhotoLayer returns for that choice, so no existing
    // layer may be numbered 0.
    const int layer = *chosen == 0 ? project_.newLayer() : *chosen;
    // A new layer starts at the playhead; a chosen one goes on after its last photo.
    double at = playback_.playhead();
    if (*chosen != 0) {
        const std::vector<EditTrack> there = project_.onLayer(*chosen);
        // Replaces the playhead before the maximum is taken; otherwise a playhead beyond the
        // layer's end would leave a gap. With photos ending at 4 and 7 and the playhead at 10, the
        // new ones start at 7.
        if (!there.empty()) at = there.front().end();
        for (const EditTrack& photo : there) at = std::max(at, photo.end());
    }
    const int count = int(photos.size());
    // Without a given length the photos share what is left of the video, but get at least half a
    // second. Four photos from 8 in a video ending at 20 take 3 seconds each; from 19 they take
    // 0.5 instead of 0.25 and run on to 21. The count is not zero, as addPhotos returns early for
    // an empty list.
    const double each = length > 0 ? length : std::max((project_.video->end() - at) / count, 0.5);
    int last = 0;
    for (const auto& [name, path] : photos) {
        EditTrack photo;
        photo.id = project_.nextId();
        photo.kind = TrackKind::video;
        photo.isStill = true;
        photo.path = path;
        photo.name = name;
        photo.length = each;
        photo.layer = layer;
        photo.start = at;
        // Photos of one batch follow each other without gap or overlap: the next starts exactly
        // where this one ends.
        at += each;
        project_.overlays.push_back(photo);
        last = photo.id;
    }
    session_.markUnsaved();
    session_.change([&] { session_.select(last); });
}

QCoro::Task<> MediaIntake::addStills(std::vector<std::pair<QString, QString>> photos, double length) {
    StillShown shown(page_);
    const int count = int(photos.size());
    const double span = project_.span();
    // Without a given length the photos share the span of the project's sounds: 6 photos over 30
    // seconds show for 5 each. With no sound, or a span of half a second or less, each gets 5
    // seconds.
    const double each = length > 0 ? length : (!project_.audio.empty() && span > 0.5 ? span / count : 5.0);
    // A single photo needs no video file: it takes the video's place as a still, which the preview
    // draws from its path, so no player is loaded either.
    if (count == 1) {
        EditTrack still;
        still.id = project_.nextId();
        still.kind = TrackKind::video;
        still.isStill = true;
        still.path = photos.front().second;
        still.name = photos.front().first;
        still.length = each;
        // Worked out before the still is stored; afterwards the project would no longer be empty
        // and the still would take part in its own origin.
        still.start = project_.isEmpty() ? 0 : project_.origin();
        project_.video = still;
        session_.markUnsaved();
        session_.change([&] { session_.select(still.id); });
        playback_.seek(project_.origin());
        co_return;
    }
    session_.setBusy(QStringLiteral("Creating slideshow…"));
    std::vector<std::pair<QString, double>> slides;
    for (const auto& [name, path] : photos) slides.emplace_back(path, each);
    // attempt turns a failure into a value, so the busy layer is taken down before the error is
    // told and the project stays as it was.
    auto making = attempt([&] { return guarded(page_, makeSlideshow(slides)); });
    const Attempt<QString> slideshow = co_await making;
    if (!shown) co_return;
    session_.setBusy(std::nullopt);
    if (!slideshow) {
        session_.say(errorText(slideshow.failure()));
        co_return;
    }
    auto probing = guarded(page_, probeMedia(*slideshow));
    const std::optional<MediaProbe> probe = co_await probing;
    if (!shown) co_return;
    if (!probe) {
        session_.say(QStringLiteral("Could not read the slideshow."));
        co_return;
    }
    // From here the slideshow is an ordinary video with its measured duration, named for example
    // "6 photos". place also asks before replacing a video that has come in while it was being
    // made.
    auto placing = place(*slideshow, QStringLiteral("%1 photos").arg(count), *probe);
    co_await placing;
}

QCoro::Task<std::optional<int>> MediaIntake::askPhotoLayer() {
    const std::vector<int> used = project_.layers();
    // With no photo layer yet there is nothing to choose, so the question is skipped and the
    // answer is a new layer. A dismissed sheet gives none instead, which makes layPhotos add
    // nothing.
    if (used.empty()) co_return 0;
    const double origin = project_.origin();
    const Theme& theme = Theme::of(page_);
    std::vector<VeltoMenuItem> rows;
    for (auto layer = used.rbegin(); layer != used.rend(); ++layer) {
        const std::vector<EditTrack> photos = project_.onLayer(*layer);
        // Starting from the origin keeps the end from falling before it, and the subtitle counts
        // from there: with an origin of 2 and a last photo ending at 9 it tells of 7 seconds.
        double end = origin;
        for (const EditTrack& photo : photos) end = std::max(end, photo.end());
        const QString badge = QStringLiteral("#%1").arg(*layer);
        rows.push_back({.leading =
                            [badge](QWidget* parent) -> QWidget* {
                                const Theme& look = Theme::of(parent);
                                auto* round = new QLabel(badge, parent);
                                const int across = look.metrics.spacing.xl + look.metrics.spacing.s;
                                // A square whose corner radius is half its side comes out as a
                                // circle.
                                round->setFixedSize(across, across);
                                round->setAlignment(Qt::AlignCenter);
                                round->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                                                         .arg(look.scheme.primaryContainer.value_or(look.scheme.primary).name(),
                                                              look.scheme.onPrimaryContainer.value_or(look.scheme.onPrimary).name())
                                                         .arg(across / 2));
                                return round;
                            },
                        .title = QStringLiteral("After the photos on layer #%1").arg(*layer),
                        .subtitle = QStringLiteral("%1 there, ending at %2").arg(photos.size()).arg(editClock(end - origin)),
                        .value = *layer});
    }
    rows.push_back({.icon = QStringLiteral("photo_library"),
                    .colour = theme.scheme.primary,
                    .title = QStringLiteral("A new photo layer"),
                    .subtitle = QStringLiteral("#%1, on top, from the playhead").arg(project_.newLayer()),
                    .value = 0});
    auto asking = guarded(page_, showVeltoMenuSheet<int>(page_, {.items = rows, .title = QStringLiteral("Where do they go?")}));
    co_return co_await asking;
}

// The types just narrow the dialog. What the file becomes is settled in addPath, so a file picked
// as a video that has no picture track is added as a sound.
QCoro::Task<> MediaIntake::pick(FileTypeGroup types) {
    StillShown shown(page_);
    auto choosing = guarded(page_, OpenFileDialog::chooseOne(types, QStringLiteral("Add")));
    const std::optional<QString> chosen = co_await choosing;
    if (!shown || !chosen || chosen->isEmpty()) co_return;
    auto adding = addPath(*chosen, nameOf(*chosen));
    co_await adding;
}

QCoro::Task<> MediaIntake::pickPhotos() {
    StillShown shown(page_);
    auto choosing = guarded(page_, OpenFileDialog::chooseSeveral(photoFiles(), QStringLiteral("Add")));
    const std::optional<QStringList> chosen = co_await choosing;
    if (!shown || !chosen) co_return;
    std::vector<std::pair<QString, QString>> photos;
    for (const QString& path : *chosen) {
        // Entries without a path are dropped; if none remain, addPhotos returns without asking
        // anything.
        if (!path.isEmpty()) photos.emplace_back(nameOf(path), path);
    }
    auto adding = addPhotos(std::move(photos));
    co_await adding;
}

QCoro::Task<> MediaIntake::askLink() {
    StillShown shown(page_);
    auto asking = guarded(page_, askText(page_, QStringLiteral("Paste a link"),
                                         {.hint = QStringLiteral("https://…/clip.mp4"),
                                          .okLabel = QStringLiteral("Add"),
                                          .kind = VeltoTextKind::url,
                                          .below = [](QWidget* parent) {
                                              auto* note = new QLabel(QStringLiteral(
                                                                          "A direct link to a video or sound file. Pages on "
                                                                          "YouTube and other video sites are not files and "
                                                                          "cannot be downloaded here."),
                                                                      parent);
                                              note->setWordWrap(true);
                                              Theme::of(parent).text.bodySmall.withColour(Theme::of(parent).mutedText()).applyTo(note);
                                              return note;
                                          }}));
    const std::optional<QString> answer = co_await asking;
    if (!shown || !answer || answer->trimmed().isEmpty()) co_return;
    session_.setBusy(QStringLiteral("Downloading…"));
    const QUrl link(answer->trimmed());
    auto downloading = attempt([&] {
        return guarded(page_, downloadMedia(link, guardedCallback(page_, [this](std::optional<double> share) {
                                                // Keeps the current words and updates just the
                                                // share. Without the check, a report arriving after
                                                // the busy state was cleared would bring the layer
                                                // back with nothing left to clear it.
                                                if (session_.busyText()) session_.setBusy(session_.busyText(), share);
                                            })));
    });
    const Attempt<QString> file = co_await downloading;
    if (!shown) co_return;
    // Cleared before addPath, which sets a busy text of its own while it reads the file.
    session_.setBusy(std::nullopt);
    if (!file) {
        session_.say(errorText(file.failure()));
        co_return;
    }
    // QUrl's path leaves out the query, so "/media/clip.mp4?size=2" gives "clip.mp4"; a path that
    // is empty or ends in a slash gives "Link". The suffix matters, as addPath tells pictures by
    // it.
    const QString last = link.path().section(QLatin1Char('/'), -1);
    auto adding = addPath(*file, last.isEmpty() ? QStringLiteral("Link") : last);
    co_await adding;
}

}  // namespace velto
