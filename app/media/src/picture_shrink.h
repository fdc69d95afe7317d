#pragma once
// Pictures made smaller before upload, and pictures put on the clipboard.
#include <QByteArray>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace velto {

struct ShrinkLimits {
    int longestSide = 1500;
    int jpegQuality = 85;
};

// Caps the longest side and re-encodes as JPEG in a background worker, keeping whichever of
// the two forms is smaller; GIFs and pictures with transparency come back as they are. Never
// fails: bytes it cannot read come back unchanged.
QCoro::Task<QByteArray> shrinkPicture(QByteArray bytes);

// The worker's body, on the calling thread.
QByteArray shrinkPictureNow(const QByteArray& bytes, ShrinkLimits limits = {});

class ImageClipboard {
public:
    // Puts the picture on the clipboard as PNG; false (and a debug line) when it cannot.
    static QCoro::Task<bool> write(QByteArray bytes);
};

}  // namespace velto
