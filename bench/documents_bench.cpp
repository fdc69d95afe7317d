// Measures the document page's picture work against floors measured in the same run, and prints
// each as a ratio: burning a signature into a 4000 × 3000 page and encoding it, against encoding
// the same page alone; and a PDF of 20 scanned pages (time, peak memory, file size), against
// writing the same JPEG bytes to one file. The note files keep every picture they read for the
// run, so the run also prints what those 20 pictures hold in that map.
// Run by hand: `build/bench/documents_bench`.
#include "bench_support.h"
#include "notes/src/ui/document_pages.h"
#include "notes/src/ui/signature_pad.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

// A scanned page: off-white paper, a heading and grey lines of text.
QImage scannedPage(QSize size, int number) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(QColor(0xF6, 0xF4, 0xEE));
    QPainter painter(&page);
    const double unit = size.width() / 100.0;
    painter.fillRect(QRectF(8 * unit, 6 * unit, 40 * unit + number, 3 * unit), QColor(0x30, 0x30, 0x30));
    for (int line = 0; line * 3.2 * unit + 14 * unit < size.height() - 10 * unit; ++line)
        painter.fillRect(QRectF(8 * unit, 14 * unit + line * 3.2 * unit, (60 + (line * 7 + number) % 24) * unit, 1.1 * unit),
                         QColor(0x70, 0x70, 0x70));
    return page;
}

QByteArray jpegOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

qint64 peakResident() { return processStatusKilobytes("VmHWM") * 1024; }

const QImage& largePage() {
    static const QImage page = scannedPage(QSize(4000, 3000), 1);
    return page;
}

const QImage& signature() {
    static const QImage picture = QImage::fromData(SignatureInk::render(
        {QPolygonF({QPointF(0, 20), QPointF(30, 0), QPointF(60, 30), QPointF(90, 5), QPointF(140, 25)})}, Qt::black));
    return picture;
}

const QList<QByteArray>& scans() {
    static const QList<QByteArray> pages = [] {
        QList<QByteArray> made;
        for (int i = 0; i < 20; ++i) made.append(jpegOf(scannedPage(QSize(1654, 2339), i)));
        return made;
    }();
    return pages;
}

qint64 pdfBytes = 0;
qint64 pdfPeak = 0;

void burnAndEncode(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray bytes =
            document_pages::encodeSigned(document_pages::burnIn(largePage(), signature(), QPointF(0.7, 0.85), 0.3));
        benchmark::DoNotOptimize(bytes.data());
    }
}

void encodeAlone(benchmark::State& state) {
    const QImage page = largePage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QByteArray bytes = document_pages::encodeSigned(page);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void pdfOfScans(benchmark::State& state) {
    const qint64 before = peakResident();
    for (auto _ : state) {
        const QByteArray pdf = document_pages::pdf(QStringLiteral("Twenty scans"), scans());
        pdfBytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    pdfPeak = peakResident() - before;
}

void writeScans(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("scans")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray& scan : scans()) file.write(scan);
        file.close();
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The PDF runs first: its peak memory is read before the large page raises the mark.
    scans();
    benchmark::RegisterBenchmark("writeScans", writeScans)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pdfOfScans", pdfOfScans)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("encodeAlone", encodeAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("burnAndEncode", burnAndEncode)->Unit(benchmark::kMillisecond)->Iterations(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const char* name, const char* floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0)
            printRatio(name, t[name] / 1e9, floor, t[floor] / 1e9);
    };
    qint64 scanBytes = 0;
    for (const QByteArray& scan : scans()) scanBytes += scan.size();
    std::printf("\n");
    ratio("burnAndEncode/iterations:3", "encodeAlone/iterations:3");
    ratio("pdfOfScans/iterations:3", "writeScans");
    std::printf("  the PDF of 20 scans: %.1f MB from %.1f MB of JPEG, peak memory %.1f MB more\n", pdfBytes / 1e6,
                scanBytes / 1e6, pdfPeak / 1e6);
    std::printf("  the note files' memory map holds those 20 pictures for the run: %.1f MB\n", scanBytes / 1e6);
    return 0;
}
