/*
 * Wraps a sample's buffer in a QImage without copying, and unmaps and releases it when Qt calls
 * release().
 */
#include "platform/src/gst/gst_picture.h"

namespace velto {

namespace {

struct Mapped {
    GstBuffer* buffer;
    GstMapInfo map;
};

void release(void* data) {
    auto* mapped = static_cast<Mapped*>(data);
    gst_buffer_unmap(mapped->buffer, &mapped->map);
    gst_buffer_unref(mapped->buffer);
    delete mapped;
}

}  // namespace

QImage gstSamplePicture(GstSample* sample) {
    const GstCaps* caps = gst_sample_get_caps(sample);
    const GstStructure* shape = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0;
    int height = 0;
    if (shape) {
        gst_structure_get_int(shape, "width", &width);
        gst_structure_get_int(shape, "height", &height);
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || width <= 0 || height <= 0) return {};
    // The extra reference keeps the buffer alive after the sample is gone; release() gives it
    // back.
    auto* mapped = new Mapped{gst_buffer_ref(buffer), {}};
    if (!gst_buffer_map(buffer, &mapped->map, GST_MAP_READ)) {
        gst_buffer_unref(mapped->buffer);
        delete mapped;
        return {};
    }
    // Row length comes from the mapped size, so padded rows are allowed for: 1,228,800 bytes over
    // 480 rows give 2560, just enough for 640 pixels of 4 bytes.
    const qsizetype stride = qsizetype(mapped->map.size / gsize(height));
    if (stride < qsizetype(width) * 4) {
        release(mapped);
        return {};
    }
    return QImage(static_cast<const uchar*>(mapped->map.data), width, height, stride, QImage::Format_RGB32, release, mapped);
}

}  // namespace velto
