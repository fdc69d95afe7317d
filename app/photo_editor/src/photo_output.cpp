/*
 * Turns an edited photo into JPEG bytes. renderPhotoOutput works out the output size from the
 * crop, shrinks the base, tunes it, has the layers and geometry rendered and passes the result to
 * writeJpeg444. That flattens it onto a background and runs libjpeg, whose errors come back as a
 * false result and so as an empty byte array.
 */
#include "photo_editor/src/photo_output.h"

#include "photo_editor/src/photo_tune.h"
#include "toolkit_core/src/debug_line.h"

#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace velto {

namespace {

// manager has to stay the first member: libjpeg hands back a pointer to it, which failed() casts
// to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void failed(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    debugLine(QStringLiteral("photo output: ") + QString::fromLocal8Bit(message));
    // libjpeg requires that error_exit does not return, so control jumps back to the setjmp in
    // compress.
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// Runs libjpeg on a flat RGB picture; kept free of C++ objects with destructors, since a
// failure leaves it by longjmp.
bool compress(const QImage& rgb, int quality, unsigned char** out, unsigned long* length) {
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failed;
    // setjmp gives 0 when first called and 1 when failed() jumps here, so this branch runs only
    // after an error.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, length);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Has to follow jpeg_set_defaults, which fills in the sampling factors. 1 by 1 for every
    // component keeps colour at the same resolution as brightness.
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fetched one by one because QImage pads them to 4 bytes: 5 pixels take 15 bytes
        // but 16 in memory. libjpeg only reads the row, hence the const_cast.
        auto* row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

// With a limit of 2000 by 2000, 4000 by 3000 becomes 2000 by 1500. A 5000 by 1 strip would scale
// to height 0, so each side is kept at 1 or more.
QSize outputSize(QSizeF cropped, QSize largest) {
    QSize size(std::max(1, qRound(cropped.width())), std::max(1, qRound(cropped.height())));
    if (size.width() > largest.width() || size.height() > largest.height())
        size = size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return size;
}

QByteArray renderPhotoOutput(const QImage& base, const PhotoDocument& document, const PaintEditorConfigs& paint,
                             const EditorOutput& output) {
    const QSizeF picture = base.size();
    const QSizeF crop = photoRender::cropRect(picture, document.geometry).size();
    const QSize size = outputSize(crop, output.largest);
    // A crop 4000 wide with an output 2000 wide gives 0.5, applied to the whole base since the
    // crop comes later. The cap at 1 matters when rounding lifts the width, as from 100.6 to 101.
    const double scale = std::min(1.0, size.width() / crop.width());
    // Scaled before it is tuned, so the tune runs over the output's pixels only.
    const QImage scaled = scale < 1 ? base.scaled((picture * scale).toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation)
                                    : base;
    // picture stays the full-size measure although the pixels may be scaled, because the layers
    // are kept in full-size coordinates.
    QImage rendered = photoRender::render(tunedNow(scaled, document.tune), picture, document, paint);
    if (rendered.width() > output.largest.width() || rendered.height() > output.largest.height())
        rendered = rendered.scaled(output.largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return writeJpeg444(rendered, output.quality, output.background);
}

QByteArray writeJpeg444(const QImage& picture, int quality, QColor background) {
    if (picture.isNull()) return {};
    QImage flat(picture.size(), QImage::Format_RGB888);
    // RGB888 has no alpha, so the picture is blended over this fill and its transparent parts take
    // the background colour.
    flat.fill(background);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    unsigned char* out = nullptr;
    unsigned long length = 0;
    const bool written = compress(flat, quality, &out, &length);
    QByteArray bytes;
    if (written && out) bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(length));
    free(out);
    return bytes;
}

}  // namespace velto
