#pragma once
// Getting a file out of the app: to another app through the share sheet, into the photo
// library, or (with the save dialog of media/src/ui/save_file_to_device.h) anywhere the member
// chooses. Each answers a short sentence for the member or nothing; failures the member should
// read are CameraMediaException sentences, which callers show in their banner.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

// What a save writes: the bytes when there are some, else a copy of the file at the path.
struct FileToSave {
    QString path;
    std::optional<QByteArray> bytes;
};

enum class SaveKind { picture, video, audio, file };
// "SaveKind.picture"
QString textOf(SaveKind kind);

namespace media_saving {
inline const QString nothingToShare = QStringLiteral("There is nothing in it to share.");
inline const QString savedToPhotos = QStringLiteral("Saved to your photos.");
inline const QString couldNotSave = QStringLiteral("Could not save it to the phone.");
inline const QString needsPermission = QStringLiteral("Saving needs permission to add to your photos.");
inline const QString useShareForAudio = QStringLiteral("Use Share, then \"Save to Files\", to keep it on this phone.");
inline const QString saved = QStringLiteral("Saved.");
inline const QString picturesFolder = QStringLiteral("Pictures/Velto");
inline const QString moviesFolder = QStringLiteral("Movies/Velto");
}  // namespace media_saving

// Shares the bytes as a file called `name` in the share copies' folder and the trimmed text;
// none once the share sheet has closed, the sentence when there is nothing to share. Failures
// of writing and of the sheet reach the caller. The copy is removed shareCopyLifetime after the
// sheet has closed, so the app the member chose has time to read it.
QCoro::Task<std::optional<QString>> shareOutside(std::optional<QByteArray> bytes = std::nullopt,
                                                 std::optional<QString> mime = std::nullopt,
                                                 std::optional<QString> name = std::nullopt,
                                                 std::optional<QString> text = std::nullopt);

namespace media_saving {
inline constexpr std::chrono::minutes shareCopyLifetime{30};
}
// The private folder of shared copies (inside the temporary folder); empty when it cannot be made.
QString shareCopiesFolder();
// Removes the copies a run before left behind (its removals never came); start-up calls it.
void clearShareCopies();

// Shares a file the app already has.
QCoro::Task<> shareFile(QString path, std::optional<QString> mime);

// "Saved to your photos.", asking for permission and trying once more when the first save
// fails; throws CameraMediaException with couldNotSave or needsPermission.
QCoro::Task<QString> saveToGallery(QString path, bool video);

// Not offered here: always throws CameraMediaException(useShareForAudio).
QCoro::Task<QString> saveAudioToDevice(QString path, QString name);

// Writes the file at `target`, replacing what is there: the bytes, else a copy of the file.
// Throws with the reason when it cannot.
void writeFileTo(const FileToSave& file, const QString& target);

}  // namespace velto
