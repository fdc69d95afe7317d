// Drawing 1,000 member pictures restored from their files against drawing 1,000 initials
// discs in the same run: the steady draw (pictures decoded and kept) as a ratio to the discs,
// and the first show from the files, with the longest stall of the UI loop while the
// pictures are read and decoded off it. Run by hand: `build/bench/member_pictures_bench`.
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "loop_stall.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kAvatars = 1000;
constexpr qint64 kFirstPictureId = 1;
constexpr qint64 kFirstDiscId = 5001;

struct World {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    VeltoAccount account{prefs, secure, std::make_unique<ApiClient>()};  // signed out: nothing is fetched
    MemberPictureFiles files{dir.filePath("support")};
    MemberPictures pictures{account, prefs, files};
    ChosenPictures chosen{account, prefs, pictures};
    MemberPresences presences;
    MemberBatteries batteries;

    World() {
        // A distinct phone-sized portrait per member, as the service would hand them out.
        for (int i = 0; i < kAvatars; ++i) {
            QImage image(480, 480, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i % 360, 120, 200));
            QPainter painter(&image);
            painter.setBrush(QColor::fromHsv((i * 7) % 360, 200, 90));
            painter.drawEllipse(QPoint(240, 200), 110, 130);
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 85);
            files.write(kFirstPictureId + i, bytes, Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch()));
        }
    }
    MemberPictureSources sources() {
        MemberPictureSources given;
        given.pictures = &pictures;
        given.chosen = &chosen;
        given.presences = &presences;
        given.batteries = &batteries;
        given.ownId = [] { return qint64(0); };
        given.hiddenFromEveryone = [] { return false; };
        return given;
    }
};

World& world() {
    static World* made = new World();
    return *made;
}

std::vector<std::unique_ptr<MemberPicture>> avatars(qint64 firstId) {
    std::vector<std::unique_ptr<MemberPicture>> made;
    for (int i = 0; i < kAvatars; ++i) {
        MemberPictureOptions options;
        options.userId = firstId + i;
        options.name = QStringLiteral("Member %1").arg(i);
        options.radius = 20;
        made.push_back(std::make_unique<MemberPicture>(options, world().sources()));
        made.back()->resize(made.back()->sizeHint());
    }
    return made;
}

// Draws every avatar once into one canvas; the seconds it took.
double drawAll(const std::vector<std::unique_ptr<MemberPicture>>& shown) {
    QImage canvas(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer took;
    took.start();
    for (const auto& avatar : shown) avatar->render(&canvas);
    return took.nsecsElapsed() / 1e9;
}

int showingPictures(const std::vector<std::unique_ptr<MemberPicture>>& shown) {
    int count = 0;
    for (const auto& avatar : shown) count += avatar->showsPicture() ? 1 : 0;
    return count;
}

double pictureDrawSeconds = 0;
double discDrawSeconds = 0;
double firstShowSeconds = 0;
double firstShowStallMs = 0;
int picturesShown = 0;

void firstShowFromFiles(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<MemberPicture>> shown;
        const LoopTiming timing = timedOnTheLoop([&] {
            shown = avatars(kFirstPictureId);
            QElapsedTimer waited;
            waited.start();
            // Each avatar is drawn until its picture shows, as a list repaints what changed.
            while (showingPictures(shown) < kAvatars && waited.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QImage canvas(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
                for (const auto& avatar : shown)
                    if (!avatar->showsPicture()) avatar->render(&canvas);
            }
        });
        picturesShown = showingPictures(shown);
        firstShowSeconds = timing.seconds;
        firstShowStallMs = timing.longestStallMs;
        state.SetIterationTime(timing.seconds);
    }
}
BENCHMARK(firstShowFromFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void drawPictures(benchmark::State& state) {
    const auto shown = avatars(kFirstPictureId);
    drawAll(shown);
    for (auto _ : state) {
        pictureDrawSeconds = drawAll(shown);
        state.SetIterationTime(pictureDrawSeconds);
    }
}
BENCHMARK(drawPictures)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void drawInitials(benchmark::State& state) {
    const auto shown = avatars(kFirstDiscId);
    drawAll(shown);
    for (auto _ : state) {
        discDrawSeconds = drawAll(shown);
        state.SetIterationTime(discDrawSeconds);
    }
}
BENCHMARK(drawInitials)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nfirst show of %d pictures from their files: %.0f ms (%d shown), longest UI loop stall %.1f ms (the draws included)\n",
                kAvatars, firstShowSeconds * 1000, picturesShown, firstShowStallMs);
    std::printf("drawing %d pictures: %.1f ms, %d initials discs: %.1f ms: %.2f times\n", kAvatars,
                pictureDrawSeconds * 1000, kAvatars, discDrawSeconds * 1000, pictureDrawSeconds / discDrawSeconds);
    return 0;
}
