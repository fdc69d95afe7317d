// Makes a post of ten 4000 × 3000 photos and watches the UI loop meanwhile: decoding, painting
// and encoding run on workers, so the loop should never stall over 16 ms. Then reads the
// pictures of 20 drafts of 10 photos each into the picture cache, which keeps every picture for
// the life of the process, and prints the resident memory that costs.
// Run by hand: `build/bench/create_render_bench`.
#include "bench_support.h"
#include "create/src/create_frames.h"
#include "create/src/create_render.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorofuture.h>

using namespace velto;

namespace {

double residentMegabytes() { return processStatusKilobytes("VmRSS") / 1024.0; }

// A camera-sized photo with some detail, as JPEG.
void writePhoto(const QString& path, int shade) {
    QImage photo = gradientPhoto(QSize(4000, 3000), QImage::Format_RGB32, QColor(0x30, 0x60 + shade, 0xA0),
                                 QColor(0xE0, 0xC0, 0x80 - shade));
    QPainter canvas(&photo);
    canvas.setPen(QPen(Qt::white, 9));
    for (int i = 0; i < 60; ++i) canvas.drawLine(i * 67, 0, 4000 - i * 53, 3000);
    canvas.end();
    photo.save(path, "JPEG", 85);
}

CreateProject tenPhotos(const QString& prefix) {
    CreateProject project(prefix, QStringLiteral("Bench"));
    for (int n = 0; n < 10; ++n) {
        project.clips.push_back(CreateClip{.id = QString::number(n), .kind = ClipKind::photo,
                                           .file = QStringLiteral("%1_%2.jpg").arg(prefix).arg(n), .seconds = 3});
        project.overlays.push_back(CreateOverlay{.id = QStringLiteral("o%1").arg(n), .text = QStringLiteral("Day %1").arg(n + 1),
                                                 .style = OverlayStyle::box, .start = 3.0 * n, .end = 3.0 * n + 3});
    }
    return project;
}

QCoro::Task<> readAll(CreateFrames& frames, QStringList paths) {
    for (const QString& path : paths) {
        CreateFrames::Pending reading = frames.picture(path);
        co_await reading;
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QStringList all;
    for (int draft = 0; draft < 20; ++draft)
        for (int n = 0; n < 10; ++n) {
            const QString path = dir.filePath(QStringLiteral("d%1_%2.jpg").arg(draft).arg(n));
            // The other drafts' photos are copies: distinct files, read one by one all the same.
            if (draft == 0) writePhoto(path, n * 8);
            else QFile::copy(dir.filePath(QStringLiteral("d0_%1.jpg").arg(n)), path);
            all << path;
        }

    CreateFrames frames;
    CreateRender render(tenPhotos(QStringLiteral("d0")), folder.path(), frames);
    CreateOutput output;
    const LoopTiming making = timedOnTheLoop([&] { output = waitForTask(render.run()); });
    std::printf("making ten 4000 x 3000 photos: %.2f s, %d files, longest stall of the loop %.1f ms (goal at most 16 ms): %s\n",
                making.seconds, int(output.files.size()), making.longestStallMs, making.longestStallMs <= 16 ? "met" : "missed");
    // The floor of the stall: the loop with nothing to do for as long, stalled only by the rest of the machine.
    const LoopTiming idle = timedOnTheLoop([&] {
        QEventLoop loop;
        const Timer end = Timer::singleShot(std::chrono::milliseconds(qint64(making.seconds * 1000)), [&] { loop.quit(); });
        loop.exec();
    });
    printRatio("the loop's longest stall while making them", making.longestStallMs / 1000,
               "the longest stall of an idle loop as long", idle.longestStallMs / 1000);

    const double before = residentMegabytes();
    const LoopTiming reading = timedOnTheLoop([&] { waitForTask(readAll(frames, all)); });
    const double after = residentMegabytes();
    std::printf("reading 20 drafts of 10 photos into the cache: %.2f s, resident memory %.0f MB -> %.0f MB (%.1f MB a picture, kept "
                "for the life of the process)\n",
                reading.seconds, before, after, (after - before) / double(all.size()));
    return 0;
}
