#pragma once
// One caption drawn as a transparent picture of the strip at the bottom of a video frame, and
// the uncompressed TGA form in which FFmpeg lays pictures over videos here. Drawing text needs
// a QGuiApplication.
#include <QByteArray>
#include <QString>

namespace velto {

// Room for three lines of captions with their box and the bottom margin, at most the frame.
int captionStripHeight(int width, int height);
// The row at which the strip is laid over the frame.
int captionStripTop(int width, int height);

// A width × strip-height TGA, transparent but for the caption's box; blank text gives a
// fully transparent strip. Throws std::runtime_error("Could not draw the caption.").
QByteArray captionPicture(const QString& text, int width, int height);

// 32-bit uncompressed TGA, top-left origin, pixels as B, G, R, A; `rgba` is straight RGBA.
QByteArray tgaFromRgba(const QByteArray& rgba, int width, int height);

}  // namespace velto
