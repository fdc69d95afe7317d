// Measures what lines arriving in a chat cost the composer while large photos wait in it: the
// composer's status row (its tray of waiting files and its chips) over a chat engine with three
// 12-megapixel photos waiting, against the same run with none waiting. 100 lines arrive, each
// followed by the frame it makes (the status row laid out and painted); goal: the mean arriving
// line within 10 % of the run without photos. The floor is the same row's pictures and text painted
// with a bare QPainter. Run by hand: `build/bench/composer_bench` (offscreen unless a display is
// named).
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_composer_status.h"
#include "platform/src/preferences.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

constexpr int arrivals = 100;
constexpr int photos = 3;
constexpr int warmUps = 5;  // the first lines lay out and cache what later ones reuse

// Texts travel as they are: no sealing is measured here.
class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};


// A 12-megapixel photo as a camera gives it, with enough detail that it does not shrink to nothing.
QByteArray largePhoto(int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qRgb((x + seed * 40) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

ChatLine arriving(int index) {
    ChatLine line;
    line.id = QStringLiteral("r%1").arg(index);
    line.serverId = index + 1;
    line.text = QStringLiteral("A chat line, number %1").arg(index);
    line.at = Timestamp::fromMillis(1704067200000 + qint64(index) * 40'000);
    return line;
}

// The time from a line's arrival to the frame after it, with that many photos waiting.
RunTimes arrivingLine(int waiting, const std::vector<QByteArray>& pictures) {
    QTemporaryDir folder;
    Preferences prefs(QDir(folder.path()).filePath(QStringLiteral("preferences.json")));
    ApiClient draftsApi(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), std::chrono::seconds(1));
    PlainKeys keys;
    ChatDrafts drafts(prefs, draftsApi, keys, [] { return DraftsAccount{}; });
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
    setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
    VeltoChat chat(std::move(setup));
    chat.conversationWith(5);
    ChatPageServices::Scope services(ChatPageServices{&chat, &drafts, &prefs});

    ChatComposerState composer;
    std::vector<PendingAttachment> files;
    for (int i = 0; i < waiting; ++i) files.push_back(PendingAttachment{pictures[size_t(i)], QStringLiteral("photo-%1.jpg").arg(i)});
    if (!files.empty()) composer.attach(std::move(files));
    ChatHandle handle{QStringLiteral("u5"), {}, {}, {}, {}};
    handle.chat = &chat;
    QWidget window;
    window.resize(420, 300);
    auto* status = new ChatComposerStatus(handle, &composer, [] {}, &window);
    status->resize(420, 200);
    window.show();
    // The pictures of the waiting files come in before the lines start arriving.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.grab();

    QImage frame(status->size(), QImage::Format_ARGB32_Premultiplied);
    int line = 0;
    return timeRuns(warmUps, arrivals, [&] {
        chat.addLine(QStringLiteral("u5"), arriving(line++));
        QCoreApplication::processEvents();
        // The frame the line makes: the status row laid out and painted, its tray's tiles with
        // their pictures included.
        status->render(&frame);
    });
}

// The floor: the same row's paint done plainly with QPainter, the tray's pictures already at
// tile size, drawn into a frame of the status row's size.
RunTimes plainRowPaint(int waiting, const std::vector<QByteArray>& pictures) {
    constexpr int tile = 78;
    std::vector<QImage> tiles;
    for (int i = 0; i < waiting; ++i)
        tiles.push_back(QImage::fromData(pictures[size_t(i)]).scaled(tile, tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    QImage frame(420, 200, QImage::Format_ARGB32_Premultiplied);
    return timeRuns(warmUps, arrivals, [&] {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t t = 0; t < tiles.size(); ++t) {
            const QRectF place(8 + double(t) * (tile + 8), 8, tile, tile);
            QPainterPath rounded;
            rounded.addRoundedRect(place, 12, 12);
            painter.setClipPath(rounded);
            painter.drawImage(place.topLeft(), tiles[t]);
        }
        painter.setClipping(false);
        painter.drawText(QRectF(8, tile + 16, 404, 24), QStringLiteral("%1 files waiting").arg(waiting));
        painter.end();
    });
}

RunTimes withPhotos;
RunTimes withoutPhotos;
RunTimes plainWithPhotos;

void composerWithPhotos(benchmark::State& state) {
    std::vector<QByteArray> pictures;
    for (int i = 0; i < photos; ++i) pictures.push_back(largePhoto(i));
    for (auto _ : state) {
        withoutPhotos = arrivingLine(0, pictures);
        withPhotos = arrivingLine(photos, pictures);
        plainWithPhotos = plainRowPaint(photos, pictures);
        state.SetIterationTime(withPhotos.mean);
    }
}
BENCHMARK(composerWithPhotos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\n%d lines arriving, %d photos of 12 megapixels waiting\n", arrivals, photos);
        std::printf("arriving line to the status row's frame:\n");
        printRatio("with photos", withPhotos, "the same row painted plainly", plainWithPhotos);
        printRatio("with photos", withPhotos, "the run without photos (a control; goal: at most 1.10)", withoutPhotos);
    });
}
