/*
 * Turns a composed or edited post into the form that is sent: an ordered list of text fields plus
 * one part per media file. postForm and updateForm build the fields first, then hand the files to
 * partsOf, which draws the palette picture when asked and starts mediaPart for the files side by
 * side. Pictures end up as bytes in memory, while videos stay on disk as a path.
 * BroadcastForm::fill later copies fields and parts into a multipart body and opens the video
 * files at that point. Nothing here talks to the service.
 */
#include "broadcast/src/services/broadcast_uploads.h"

#include "api_client/src/multipart_body.h"
#include "device_contacts/src/contact_palette_picture.h"
#include "ffmpeg/src/attached_video_size.h"
#include "media/src/media_names.h"
#include "media/src/picture_shrink.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/off_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace velto {

// mediaPart also accepts an empty function here and then sends the video as picked.
std::function<QCoro::Task<std::optional<QString>>(QString path)> BroadcastUploads::shrinkVideo =
    [](QString path) { return shrinkAttachedVideo(std::move(path)); };

namespace {

const QString kMediaField = QStringLiteral("media[]");

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Keeps the lifetime within 1 to kMaxHours: 0 becomes "1", 24 stays "24" and 200 becomes "168".
QString clampedHours(int hours) { return QString::number(std::clamp(hours, 1, BroadcastUploads::kMaxHours)); }

// Coordinates are written in plain notation with six decimals, so 48.5 goes as "48.500000" and a
// tiny value never turns into exponent form.
void addPlace(FormFields& fields, const BroadcastPlace& place) {
    fields.append({QStringLiteral("latitude"), QString::number(place.latitude, 'f', 6)});
    fields.append({QStringLiteral("longitude"), QString::number(place.longitude, 'f', 6)});
    fields.append({QStringLiteral("locationKm"), QString::number(place.locationKm)});
    // A missing or blank place name sends no field, while the coordinates still go.
    if (place.place && !place.place->trimmed().isEmpty())
        fields.append({QStringLiteral("place"), place.place->trimmed()});
}

// Only the audiences selected and except name people; for the others a leftover list in the draft
// is not sent. The ids 4 and 9 go as one field, "4,9".
void addPeople(FormFields& fields, BroadcastAudience audience, const QList<qint64>& people) {
    if ((audience != BroadcastAudience::selected && audience != BroadcastAudience::except) || people.isEmpty()) return;
    QStringList ids;
    for (qint64 id : people) ids.append(QString::number(id));
    fields.append({QStringLiteral("audienceUserIds"), ids.join(QLatin1Char(','))});
}

QString carried(const std::optional<ContactPalette>& palette, const QString& text) {
    return palette ? palette->carriedIn(text) : text;
}

// The parts of the first files, up to ten with the palette picture in front when there is one.
// Removes the drawn palette picture once its bytes are in the form, whichever way the form ends.
struct DrawnPicture {
    QString path;
    DrawnPicture() = default;
    // A copy would remove the file at its own end, while the first holder still counts on it, so
    // there is only one holder.
    DrawnPicture(const DrawnPicture&) = delete;
    DrawnPicture& operator=(const DrawnPicture&) = delete;
    ~DrawnPicture() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

// The palette picture counts towards the ten: with it and ten picked files, the picture and the
// first nine files go and the tenth is dropped.
QCoro::Task<QList<BroadcastUploadPart>> partsOf(QStringList files, std::optional<ContactPalette> palettePicture) {
    QStringList paths;
    DrawnPicture drawn;
    if (palettePicture) {
        auto drawing = BroadcastUploads::palettePicture(*palettePicture);
        drawn.path = co_await drawing;
        paths.append(drawn.path);
    }
    paths.append(files);
    // Every part starts at once, so the pictures are read and shrunk side by side on the
    // workers; they are taken in the order picked. Each is awaited, also after a failure, so
    // none outlives the drawn picture.
    std::vector<QCoro::Task<BroadcastUploadPart>> making;
    // The cut comes before any part is made, so files past the limit are neither read nor able to
    // fail the form.
    for (const QString& path : paths.mid(0, BroadcastUploads::kMaxFiles)) making.push_back(BroadcastUploads::mediaPart(path));
    QList<BroadcastUploadPart> parts;
    std::exception_ptr failure;
    for (QCoro::Task<BroadcastUploadPart>& part : making) {
        try {
            parts.append(co_await part);
        } catch (...) {
            // Only the first failure in picked order is kept; later ones are dropped, but their
            // parts are still awaited.
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return parts;
}

}  // namespace

// An empty path marks a part held in memory; otherwise the body reads from the file. After false
// the body is only partly filled and must not be sent.
bool BroadcastForm::fill(MultipartBody& body) const {
    for (const auto& [name, value] : fields) body.addField(name, value);
    for (const BroadcastUploadPart& part : parts) {
        if (part.path.isEmpty()) {
            body.addFile(kMediaField, part.fileName, part.bytes, part.mime);
            continue;
        }
        if (!body.addFileFrom(kMediaField, part.fileName, part.path, part.mime)) return false;
    }
    return true;
}

// A blank text or title leaves its field out, and a lifetime is given only for a post that is not
// permanent.
FormFields BroadcastUploads::postFields(const NewBroadcast& draft) {
    FormFields fields;
    fields.append({QStringLiteral("permanent"), flag(draft.permanent)});
    fields.append({QStringLiteral("audience"), broadcast_audience::wire(draft.audience)});
    if (draft.place) addPlace(fields, *draft.place);
    const QString text = carried(draft.palette, draft.text).trimmed();
    if (!text.isEmpty()) fields.append({QStringLiteral("text"), text});
    const QString title = draft.title.trimmed();
    if (!title.isEmpty()) fields.append({QStringLiteral("title"), title});
    if (!draft.permanent) fields.append({QStringLiteral("durationHours"), clampedHours(draft.hours)});
    addPeople(fields, draft.audience, draft.people);
    return fields;
}

// Palettes are compared by their wire form. An edit that keeps the same palette, or has none,
// sends no picture.
bool BroadcastUploads::newPalettePicture(const Broadcast& post, const BroadcastEdit& edit) {
    return edit.palette && (!post.palette || post.palette->toWire() != edit.palette->toWire());
}

// Unlike postFields, title and text go even when empty, so the request also carries that the user
// emptied them.
FormFields BroadcastUploads::updateFields(const Broadcast& post, const BroadcastEdit& edit, bool uploads) {
    FormFields fields;
    fields.append({QStringLiteral("title"), edit.title.trimmed()});
    fields.append({QStringLiteral("text"), carried(edit.palette, edit.text).trimmed()});
    fields.append({QStringLiteral("audience"), broadcast_audience::wire(edit.audience)});
    // Three cases: a new place sends its coordinates, a place taken away sends removeLocation, and
    // a post that had none and gets none sends neither.
    if (edit.place) addPlace(fields, *edit.place);
    else if (post.place) fields.append({QStringLiteral("removeLocation"), QStringLiteral("true")});
    addPeople(fields, edit.audience, edit.people);
    if (edit.changeLifetime) {
        fields.append({QStringLiteral("permanent"), flag(edit.permanent)});
        if (!edit.permanent) fields.append({QStringLiteral("durationHours"), clampedHours(edit.hours)});
    }
    // Sent only when no file goes along; with uploads the request carries the new parts and no
    // removeMedia.
    if (edit.removeOldMedia && !uploads) fields.append({QStringLiteral("removeMedia"), QStringLiteral("true")});
    return fields;
}

QCoro::Task<BroadcastForm> BroadcastUploads::postForm(NewBroadcast draft) {
    BroadcastForm form;
    form.fields = postFields(draft);
    auto making = partsOf(draft.files, draft.palette);
    form.parts = co_await making;
    co_return form;
}

QCoro::Task<BroadcastForm> BroadcastUploads::updateForm(Broadcast post, BroadcastEdit edit) {
    const bool picture = newPalettePicture(post, edit);
    BroadcastForm form;
    // A new palette picture counts as an upload even when no file was picked, so the fields and
    // the parts agree.
    form.fields = updateFields(post, edit, picture || !edit.files.isEmpty());
    auto making = partsOf(edit.files, picture ? edit.palette : std::nullopt);
    form.parts = co_await making;
    co_return form;
}

QCoro::Task<QByteArray> BroadcastUploads::readMedia(QString path) {
    auto reading = offLoop([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("%1 could not be read.").arg(mediaName(path)).toStdString());
        return file.readAll();
    });
    co_return co_await reading;
}

// "C:\pics/a.jpg" gives "a.jpg". The split yields at least one piece, so last() has something to
// return for an empty path too.
QString BroadcastUploads::mediaName(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return path.split(separators).last();
}

// Goes by the ending alone, in either case: "CLIP.MOV" is a video, "clip.mp4.jpg" is not.
bool BroadcastUploads::isVideoName(const QString& name) {
    static const QRegularExpression videos(QStringLiteral("\\.(mp4|mov|m4v|3gp|webm|mkv|avi)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return videos.match(name).hasMatch();
}

// With "jpg", "a.b.png" becomes "a.b.jpg", and ".hidden" becomes ".hidden.jpg" because its only
// dot comes first.
QString BroadcastUploads::withExtension(const QString& name, const QString& extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QLatin1Char('.') + extension;
}

QCoro::Task<BroadcastUploadPart> BroadcastUploads::mediaPart(QString path) {
    BroadcastUploadPart part;
    part.fileName = mediaName(path);
    if (isVideoName(part.fileName)) {
        const QFileInfo picked(path);
        // The video is opened only when the body is filled, so an unreadable one is caught here,
        // while the form is still being built.
        if (!picked.isFile() || !picked.isReadable())
            throw std::runtime_error(QStringLiteral("%1 could not be read.").arg(part.fileName).toStdString());
        std::optional<QString> copy;
        if (shrinkVideo) {
            auto shrinking = shrinkVideo(path);
            copy = co_await shrinking;
        }
        // The name follows the copy's format, "clip.mov" becoming "clip.mp4", and must change
        // before the type is taken from it below.
        if (copy) part.fileName = withExtension(part.fileName, QStringLiteral("mp4"));
        part.path = copy.value_or(path);
        part.mime = mimeFor(part.fileName);
        co_return part;
    }
    // Read, shrunk and compared in one go on a worker: with the parts made side by side, the
    // UI loop would otherwise copy and compare every picture's bytes in one pass.
    struct Shrunk {
        QByteArray bytes;
        bool changed = false;
    };
    auto shrinking = offLoop([path, name = part.fileName] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("%1 could not be read.").arg(name).toStdString());
        const QByteArray read = file.readAll();
        Shrunk shrunk{shrinkPictureNow(read)};
        // Unchanged bytes mean the picture goes as picked and keeps its name; any difference makes
        // mediaPart rename it to ".jpg".
        shrunk.changed = shrunk.bytes != read;
        return shrunk;
    });
    Shrunk shrunk = co_await shrinking;
    part.bytes = std::move(shrunk.bytes);
    if (shrunk.changed) part.fileName = withExtension(part.fileName, QStringLiteral("jpg"));
    part.mime = mimeFor(part.fileName);
    co_return part;
}

// The file belongs to the caller, which has to remove it; partsOf does so through DrawnPicture.
QCoro::Task<QString> BroadcastUploads::palettePicture(ContactPalette palette) {
    auto drawing = contactPalettePicture(palette);
    const QByteArray png = co_await drawing;
    const QString path = QDir(AppFolders::temporary())
                             .filePath(QStringLiteral("palette_%1.png").arg(Clock::nowUtc().millis()));
    auto writing = offLoop([path, png] {
        QFile file(path);
        // A short write, as on a full disk, counts as a failure, so a cut-off picture is not
        // uploaded.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
            throw std::runtime_error("The palette picture could not be written.");
        return path;
    });
    co_return co_await writing;
}

}  // namespace velto
