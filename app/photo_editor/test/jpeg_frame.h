/*
 * Walks a JPEG's marker segments from the start of its bytes to the first frame header of type C0
 * to C2 and reads the size and sampling there; bytes without such a header give nothing.
 */
#pragma once
// Reads a JPEG's frame header: its size and each component's sampling byte (0x11: full resolution).
#include <QByteArray>
#include <QSize>
#include <optional>
#include <vector>

namespace velto {

struct JpegFrame {
    QSize size;
    std::vector<int> sampling;
};

inline std::optional<JpegFrame> jpegFrame(const QByteArray& jpeg) {
    const auto* b = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= n && b[i] == 0xFF) {
        const uchar marker = b[i + 1];
        const int length = (b[i + 2] << 8) | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xC2 && i + 2 + length <= n) {
            const qsizetype at = i + 4;
            JpegFrame frame;
            frame.size = QSize((b[at + 3] << 8) | b[at + 4], (b[at + 1] << 8) | b[at + 2]);
            const int components = b[at + 5];
            for (int c = 0; c < components; ++c) frame.sampling.push_back(b[at + 6 + c * 3 + 1]);
            return frame;
        }
        // A segment's length counts its own two bytes but not the marker's, so the next one starts
        // 2 + length bytes on.
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace velto
