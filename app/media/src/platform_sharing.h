#pragma once
// The platform's share sheet and photo library as the media layer reaches them. Each is a
// backend slot that a platform fills: on the desktop start-up puts the app's own share sheet
// (media/src/ui/desktop_share_sheet.h) in the share slot, and the photo library stays empty.
// With an empty slot a share fails with a sentence for the member and the photo library fails
// as a missing plugin. Tests fill the slots to play the platform.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct SharedFile {
    QString path;
    std::optional<QString> mime;
};

class ShareSheet {
public:
    using Backend = std::function<QCoro::Task<>(std::vector<SharedFile> files, QString text)>;
    struct Hooks {
        Backend backend;
        VELTO_HOOK_FIELDS(backend)
    };
    static inline Hooks hooks;
    static inline const QString unavailable = QStringLiteral("Sharing with other apps is not available on this computer.");

    static bool available() { return bool(hooks.backend); }
    // Opens the sheet with the files and the text (either may be empty) and completes when it
    // closes. Throws CameraMediaException(unavailable) without a backend.
    static QCoro::Task<> open(std::vector<SharedFile> files, QString text);
};

class PhotoLibrary {
public:
    enum class Access { notDetermined, restricted, denied, authorized, limited };
    struct Hooks {
        std::function<QCoro::Task<>(QString path, QString title, QString folder)> saveVideo;
        std::function<QCoro::Task<>(QString path, QString title, QString folder)> savePicture;
        std::function<QCoro::Task<Access>()> requestAddAccess;
        VELTO_HOOK_FIELDS(saveVideo, savePicture, requestAddAccess)
    };
    static inline Hooks hooks;

    // Each throws MissingPluginException without a backend.
    static QCoro::Task<> saveVideo(QString path, QString title, QString folder);
    static QCoro::Task<> savePicture(QString path, QString title, QString folder);
    static QCoro::Task<Access> requestAddAccess();
};

}  // namespace velto
