#pragma once
// The pictures of the notes' document pages. A page string holds only a file reference (the
// file id, ":" and the file's key); the picture lies on the device as it was added, and on the
// service sealed with its key. NoteFiles adds, reads (from memory, the device or the service)
// and removes pictures, and the notes sync calls sync() once per pass to upload what is new and
// delete on the service the member's pictures that no note uses any more.
//
// Marks in "velto_notes.files.sent", by file id: "1" the member's own file on the service; "o"
// and an owner id uploaded by this device for that member's note; "d" downloaded, not yet known
// to be the member's own; "x" refused by the service. Only "1" files are ever deleted there.
#include "account/src/services/device_account.h"
#include "toolkit_core/src/listenable.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

class ApiClient;
class Preferences;

// What the note files reach outside themselves. NoteFiles::instance() wires the process's
// preferences, support folder, service and account; tests give each their own.
struct NoteFilesSetup {
    Preferences* prefs = nullptr;
    QString folder;
    // GET and DELETE go through it; the upload goes on its lanes to its address directly.
    std::shared_ptr<ApiClient> api;
    std::function<std::optional<DeviceAccount>()> account;
};

// One file reference a note uses, with the owner of that note (0 for an own note).
struct UsedFile {
    QString reference;
    qint64 owner = 0;
};

class NoteFiles : public Listenable {
    Q_OBJECT
public:
    static constexpr qsizetype maxBytes = 15727616;  // 15 MiB less 1,024 bytes
    static constexpr std::chrono::seconds serviceTimeout{10};
    // An upload none of whose bytes moved for this long (nor its answer came) fails; however
    // slow, an upload that keeps moving goes on. The next pass tries a failed one again.
    static constexpr std::chrono::seconds uploadStallLimit{30};
    static const QString tooLarge;  // "A page may be at most 15 MB."

    explicit NoteFiles(NoteFilesSetup setup, QObject* parent = nullptr);
    static NoteFiles& instance();

    // Stores the picture and gives its new file reference; throws tooLarge past maxBytes.
    QCoro::Task<QString> add(QByteArray bytes, QString mime = QStringLiteral("image/jpeg"));
    // The picture's bytes, fetched and opened from the service when this device lacks them.
    QCoro::Task<std::optional<QByteArray>> bytes(QString reference);
    void remove(const QString& reference);
    // Uploads and deletes one file at a time; a failing call ends the sync with its error.
    QCoro::Task<> sync(std::vector<UsedFile> files, QString token);
    // Whether the service refused to keep the file.
    bool refused(const QString& reference) const;

    // The id and the key (none when the reference has no ":").
    static std::pair<QString, std::optional<QString>> parse(const QString& reference);

    static const QString sentKey;
    static const QString goneKey;
    static const QString typesKey;

private:
    QMap<QString, QString> marks(const QString& key) const;
    void mark(const QString& key, const QString& id, const std::optional<QString>& value);
    QCoro::Task<> sendDeletions(QString token);
    QCoro::Task<> upload(QString id, QString key, qint64 owner, QString token);
    QString signedInToken() const;

    NoteFilesSetup setup_;
    // Every picture added, read or downloaded during this run.
    QHash<QString, QByteArray> memory_;
};

}  // namespace velto
