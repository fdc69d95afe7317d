/*
 * Passes share and photo library requests on to the functions held in the static hooks and waits
 * for them to finish. Each slot is tested before its call, since calling an empty std::function
 * would throw std::bad_function_call instead of the exception chosen here.
 */
#include "media/src/platform_sharing.h"

#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/platform_channels.h"

namespace velto {

namespace {
const QString photoLibraryChannel = QStringLiteral("photo library");
}

QCoro::Task<> ShareSheet::open(std::vector<SharedFile> files, QString text) {
    // Thrown inside a coroutine, this is kept in the task and reaches the caller at its co_await,
    // not at the call.
    if (!hooks.backend) throw CameraMediaException(unavailable);
    co_await hooks.backend(std::move(files), std::move(text));
}

QCoro::Task<> PhotoLibrary::saveVideo(QString path, QString title, QString folder) {
    if (!hooks.saveVideo) throw MissingPluginException(photoLibraryChannel, QString::fromLatin1("saveVideo"));
    co_await hooks.saveVideo(std::move(path), std::move(title), std::move(folder));
}

QCoro::Task<> PhotoLibrary::savePicture(QString path, QString title, QString folder) {
    if (!hooks.savePicture) throw MissingPluginException(photoLibraryChannel, QString::fromLatin1("savePicture"));
    co_await hooks.savePicture(std::move(path), std::move(title), std::move(folder));
}

QCoro::Task<PhotoLibrary::Access> PhotoLibrary::requestAddAccess() {
    if (!hooks.requestAddAccess)
        throw MissingPluginException(photoLibraryChannel, QString::fromLatin1("requestAddAccess"));
    co_return co_await hooks.requestAddAccess();
}

}  // namespace velto
