#pragma once
// A GStreamer video sample as a picture, for the parts of the suite built on GStreamer (the test
// camera's pipelines, the calls' device). Not in the platform package: each of them is a module
// of its own, so the application library does not bring GStreamer.
#include <QImage>
#include <gst/gst.h>

namespace velto {

// A sample of 32-bit pixels laid out as QImage::Format_RGB32's (BGRx on a little-endian machine)
// as a picture over its buffer's bytes, which keeps the buffer mapped until the picture's last
// copy goes (a view may keep it, or scale it on another thread). The picture is read-only:
// drawing on it draws on a copy, since the pipeline may still hand the bytes to another branch.
// A sample without a size, or whose bytes do not hold the rows of its size, gives none.
QImage gstSamplePicture(GstSample* sample);

}  // namespace velto
