#pragma once
// Fetching media behind a direct web link into a temporary file for the media editor. The
// link is the member's, but the page behind it is anyone's: only http and https are followed,
// every host (the first and each redirect's) must be public, and size and silence are capped.
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct MediaDownloadLimits {
    qint64 maxBytes = qint64(1) << 30;
    std::chrono::milliseconds quietFor{30'000};  // no byte for this long fails the download
    int maxRedirects = 5;
};

// Tests lower the cap here.
inline MediaDownloadLimits mediaDownloadLimits;

// The fraction received after each piece, or none when the answer does not state its size.
using DownloadProgress = std::function<void(std::optional<double>)>;

// The downloaded file's path. Failures are CameraMediaExceptions with the member's sentence;
// a failed download leaves no file.
QCoro::Task<QString> downloadMedia(QUrl link, DownloadProgress progress);

}  // namespace velto
