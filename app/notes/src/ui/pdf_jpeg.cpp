#include "notes/src/ui/pdf_jpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace velto::pdf_jpeg {

namespace {

// Each stand-in is a picture of this size, small so that Qt's encoding of it costs nothing;
// the writers that use them draw no other picture so small. Qt writes a picture's image when
// it is drawn, so the stand-ins' images stand in the file in the order they were drawn.
constexpr QSize kStandIn(7, 3);

int byteAt(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }

int wordAt(const QByteArray& bytes, qsizetype at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

struct Frame {
    QSize size;
    int components = 0;
};

// The frame header of a JPEG that a PDF's DCT filter reads (baseline or progressive, 8 bits,
// grey or colour) with its scan and its end in place; none for anything else.
std::optional<Frame> frameOf(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) return std::nullopt;
    // Cut short or with bytes after its end: left to the decoder to judge.
    if (byteAt(jpeg, jpeg.size() - 2) != 0xFF || byteAt(jpeg, jpeg.size() - 1) != 0xD9) return std::nullopt;
    std::optional<Frame> frame;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byteAt(jpeg, at) != 0xFF) return std::nullopt;
        const int marker = byteAt(jpeg, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const int length = wordAt(jpeg, at + 2);
        if (length < 2 || at + 2 + length > jpeg.size()) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Lossless, hierarchical and arithmetic-coded frames are not for a PDF reader.
            if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return std::nullopt;
            if (length < 8 || byteAt(jpeg, at + 4) != 8) return std::nullopt;
            Frame read{QSize(wordAt(jpeg, at + 7), wordAt(jpeg, at + 5)), byteAt(jpeg, at + 9)};
            if (read.size.isEmpty() || (read.components != 1 && read.components != 3)) return std::nullopt;
            frame = read;
        }
        if (marker == 0xDA) return frame;  // the scan: the headers are over
        at += 2 + length;
    }
    return std::nullopt;
}

struct Entry {
    qsizetype at = 0;
    bool used = false;
};

// The cross-reference table of a PDF as Qt writes it: where it starts and each object's offset.
struct Table {
    qsizetype at = 0;
    std::map<int, Entry> objects;
};

[[noreturn]] void notAsWritten() { throw std::runtime_error("The PDF's page pictures could not be put in."); }

Table tableOf(const QByteArray& pdf) {
    const qsizetype mark = pdf.lastIndexOf("startxref");
    if (mark < 0) notAsWritten();
    bool ok = false;
    Table table;
    table.at = pdf.mid(mark + 9, 24).trimmed().split('\n').first().trimmed().toLongLong(&ok);
    if (!ok || table.at <= 0 || table.at >= pdf.size() || !pdf.mid(table.at).startsWith("xref")) notAsWritten();
    qsizetype at = table.at + 4;
    static const QRegularExpression section(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*\\n"));
    for (;;) {
        const QRegularExpressionMatch head = section.match(QString::fromLatin1(pdf.mid(at, 40)));
        if (!head.hasMatch()) break;
        const int first = head.captured(1).toInt();
        const int count = head.captured(2).toInt();
        at += head.capturedLength(0);
        for (int i = 0; i < count; ++i, at += 20) {
            if (at + 20 > pdf.size()) notAsWritten();
            const QByteArray line = pdf.mid(at, 20);
            table.objects[first + i] = Entry{line.left(10).toLongLong(), line.at(17) == 'n'};
        }
    }
    if (table.objects.empty()) notAsWritten();
    return table;
}

// An image object's dictionary and stream, from its "<<" to the end of its "endstream".
struct Image {
    qsizetype from = 0;
    qsizetype to = 0;
    bool interpolate = false;
};

std::optional<Image> standInAt(const QByteArray& pdf, const Table& table, qsizetype object) {
    const qsizetype open = pdf.indexOf("<<", object);
    const qsizetype stream = pdf.indexOf(">>\nstream\n", object);
    // A stream of this object, not of one further on.
    const qsizetype ends = pdf.indexOf("endobj", object);
    if (open < 0 || stream < 0 || open > stream || open - object > 24 || ends < stream) return std::nullopt;
    const QString dictionary = QString::fromLatin1(pdf.mid(open, stream - open));
    static const QRegularExpression image(QStringLiteral("/Subtype /Image\\b"));
    static const QRegularExpression width(QStringLiteral("/Width %1\\b").arg(kStandIn.width()));
    static const QRegularExpression height(QStringLiteral("/Height %1\\b").arg(kStandIn.height()));
    static const QRegularExpression direct(QStringLiteral("/Length (\\d+)( \\d+ R)?"));
    if (!image.match(dictionary).hasMatch() || !width.match(dictionary).hasMatch() ||
        !height.match(dictionary).hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch length = direct.match(dictionary);
    if (!length.hasMatch()) notAsWritten();
    qint64 bytes = length.captured(1).toLongLong();
    if (!length.captured(2).isEmpty()) {
        const auto held = table.objects.find(int(bytes));
        if (held == table.objects.end() || !held->second.used) notAsWritten();
        const qsizetype value = pdf.indexOf("obj", held->second.at);
        if (value < 0) notAsWritten();
        bytes = pdf.mid(value + 3, 24).trimmed().split('\n').first().trimmed().toLongLong();
    }
    const qsizetype data = stream + 10;
    const qsizetype end = pdf.indexOf("endstream", data + bytes);
    if (bytes <= 0 || end < 0 || end - (data + bytes) > 2) notAsWritten();
    return Image{open, end + 9, dictionary.contains(QStringLiteral("/Interpolate true"))};
}

QByteArray imageObject(const QByteArray& jpeg, bool interpolate) {
    const std::optional<Frame> frame = frameOf(jpeg);
    if (!frame) notAsWritten();
    return "<<\n/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(frame->size.width()) + "\n/Height " +
           QByteArray::number(frame->size.height()) + "\n/BitsPerComponent 8\n/ColorSpace " +
           (frame->components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n/Length " + QByteArray::number(jpeg.size()) +
           "\n/Filter /DCTDecode\n" + (interpolate ? "/Interpolate true\n" : "") + ">>\nstream\n" + jpeg +
           "\nendstream";
}

}  // namespace

std::optional<QSize> embeddable(const QByteArray& picture) {
    const std::optional<Frame> frame = frameOf(picture);
    if (!frame) return std::nullopt;
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // A photo its EXIF turns is drawn turned, so it is drawn as the page shows it.
    if (!reader.canRead() || reader.transformation() != QImageIOHandler::TransformationNone) return std::nullopt;
    return frame->size;
}

QImage standIn() {
    QImage picture(kStandIn, QImage::Format_RGB32);
    picture.fill(QColor(128, 64, 32));
    return picture;
}

QByteArray withJpegs(const QByteArray& pdf, const QList<QByteArray>& jpegs) {
    if (jpegs.isEmpty()) return pdf;
    const Table table = tableOf(pdf);
    // The stand-ins' images in the order they sit in the file.
    std::vector<Image> found;
    for (const auto& [number, entry] : table.objects) {
        if (!entry.used || entry.at <= 0 || entry.at >= table.at) continue;
        if (const std::optional<Image> image = standInAt(pdf, table, entry.at)) found.push_back(*image);
    }
    if (qsizetype(found.size()) != jpegs.size()) notAsWritten();
    std::sort(found.begin(), found.end(), [](const Image& a, const Image& b) { return a.from < b.from; });

    QByteArray out;
    out.reserve(pdf.size() + std::accumulate(jpegs.begin(), jpegs.end(), qsizetype(0),
                                             [](qsizetype sum, const QByteArray& jpeg) { return sum + jpeg.size(); }));
    // Where each replaced piece ended in the old file and how far later bytes moved.
    std::vector<std::pair<qsizetype, qsizetype>> moves;
    qsizetype copied = 0;
    for (size_t index = 0; index < found.size(); ++index) {
        const Image& image = found[index];
        out.append(pdf.constData() + copied, image.from - copied);
        const QByteArray object = imageObject(jpegs[qsizetype(index)], image.interpolate);
        out.append(object);
        copied = image.to;
        moves.emplace_back(image.to, out.size() - copied);
    }
    const auto moved = [&moves](qsizetype at) {
        qsizetype shift = 0;
        for (const auto& [end, by] : moves)
            if (at >= end) shift = by;
        return at + shift;
    };
    out.append(pdf.constData() + copied, table.at - copied);

    // The table again, with the new offsets, and where it now starts.
    const qsizetype tableAt = out.size();
    out.append("xref\n0 " + QByteArray::number(table.objects.rbegin()->first + 1) + "\n");
    for (int number = 0; number <= table.objects.rbegin()->first; ++number) {
        const auto entry = table.objects.find(number);
        const bool used = entry != table.objects.end() && entry->second.used;
        const qsizetype at = used ? moved(entry->second.at) : 0;
        out.append(QByteArray::number(at).rightJustified(10, '0') + (used ? " 00000 n \n" : " 65535 f \n"));
    }
    const qsizetype trailer = pdf.indexOf("trailer", table.at);
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (trailer < 0 || start < trailer) notAsWritten();
    out.append(pdf.constData() + trailer, start - trailer);
    out.append("startxref\n" + QByteArray::number(tableAt) + "\n%%EOF\n");
    return out;
}

}  // namespace velto::pdf_jpeg
