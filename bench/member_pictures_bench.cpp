// Drawing 1,000 member pictures restored from their files against 1,000 plain widgets drawing the
// same pictures, and 1,000 initials discs as a control, in the same run: the steady draw
// (pictures decoded and kept); and the first show from the files: a page of 1,000 avatars in a
// scrolled list, 50 of them on screen, painted by Qt as a window is. It gives the time until the
// 50 on screen show their pictures, the time until all 1,000 have (the list moves on by a screen
// once the one shown is complete), and the longest stall of the UI loop meanwhile. A window with
// text and a scroll bar is painted first, as the program has by then, and the one-off cost of
// that is printed apart.
// Run by hand: `build/bench/member_pictures_bench`.
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "bench_support.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kAvatars = 1000;
constexpr int kColumns = 10;
constexpr int kOnScreen = 50;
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

IterationTimes pictureDrawSeconds;
IterationTimes discDrawSeconds;
double firstShowSeconds = 0;
double firstScreenMs = 0;
double firstShowStallMs = 0;
int picturesShown = 0;

// The list page: avatars in rows of kColumns, in a window kOnScreen of them high.
struct ListPage {
    QScrollArea window;
    std::vector<MemberPicture*> avatars;
    std::vector<bool> showed;

    explicit ListPage(qint64 firstId) {
        auto* rows = new QWidget;
        auto* grid = new QGridLayout(rows);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        for (int i = 0; i < kAvatars; ++i) {
            MemberPictureOptions options;
            options.userId = firstId + i;
            options.name = QStringLiteral("Member %1").arg(i);
            options.radius = 20;
            auto* avatar = new MemberPicture(options, world().sources());
            grid->addWidget(avatar, i / kColumns, i % kColumns);
            avatars.push_back(avatar);
        }
        showed.assign(kAvatars, false);
        window.setWidget(rows);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.resize(rows->sizeHint().width() + window.verticalScrollBar()->sizeHint().width() + 2,
                      kOnScreen / kColumns * 48);
    }
    // Whether each avatar drew its picture at least once, counted as it happens.
    int countShown() {
        int count = 0;
        for (int i = 0; i < kAvatars; ++i) {
            if (avatars[i]->showsPicture()) showed[i] = true;
            count += showed[i] ? 1 : 0;
        }
        return count;
    }
    bool screenComplete() {
        const QRect seen(QPoint(0, window.verticalScrollBar()->value()), window.viewport()->size());
        for (int i = 0; i < kAvatars; ++i)
            if (seen.intersects(avatars[i]->geometry()) && !showed[i]) return false;
        return true;
    }
};

double setUpMs = 0;

// What the program does long before any list of avatars shows: a window with text and a scroll
// bar, whose first paint loads Qt's fonts and style. Timed apart from the page.
void paintAWindowFirst() {
    QElapsedTimer took;
    took.start();
    QScrollArea window;
    auto* text = new QLabel(QStringLiteral("Members\n\n\n\nof the list"));
    window.setWidget(text);
    window.resize(200, 40);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) QCoreApplication::processEvents();
    window.repaint();
    setUpMs = took.nsecsElapsed() / 1e6;
}

void firstShowFromFiles(benchmark::State& state) {
    world();  // the files, written before the clock starts
    paintAWindowFirst();
    for (auto _ : state) {
        // Making a thousand widgets is no picture's work: the clock starts as the page shows.
        auto page = std::make_unique<ListPage>(kFirstPictureId);
        const LoopTiming timing = timedOnTheLoop([&] {
            QElapsedTimer waited;
            waited.start();
            page->window.show();
            QScrollBar* scroll = page->window.verticalScrollBar();
            while (page->countShown() < kAvatars && waited.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                if (firstScreenMs == 0 && page->screenComplete()) firstScreenMs = waited.nsecsElapsed() / 1e6;
                if (page->screenComplete()) scroll->setValue(scroll->value() + page->window.viewport()->height());
            }
        });
        picturesShown = page->countShown();
        firstShowSeconds = timing.seconds;
        firstShowStallMs = timing.longestStallMs;
        state.SetIterationTime(timing.seconds);
    }
}
BENCHMARK(firstShowFromFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first screen's floor: a plain QListView of uniform icon rows for the 1,000 members, the
// pictures of the 50 on screen read from their files at 40 px by QImageReader, one after the
// other, to its first frame.
double plainScreenMs = 0;

void plainListFirstScreen(benchmark::State& state) {
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < kOnScreen; ++i) {
        QImage image(480, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 120, 200));
        paths.append(folder.filePath(QStringLiteral("%1.jpg").arg(i)));
        image.save(paths.back(), "JPEG", 85);
    }
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        QStandardItemModel model;
        for (int i = 0; i < kAvatars; ++i) model.appendRow(new QStandardItem(QStringLiteral("Member %1").arg(i)));
        for (int i = 0; i < kOnScreen; ++i) {
            QImageReader reader(paths[i]);
            reader.setScaledSize(QSize(40, 40));
            model.item(i)->setIcon(QIcon(QPixmap::fromImage(reader.read())));
        }
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setUniformItemSizes(true);
        view.setIconSize(QSize(40, 40));
        view.setGridSize(QSize(48, 48));
        view.setModel(&model);
        view.resize(kColumns * 48 + 20, kOnScreen / kColumns * 48);
        paintedAfter(view, took);
        plainScreenMs = took.nsecsElapsed() / 1e6;
        state.SetIterationTime(plainScreenMs / 1000);
    }
}
BENCHMARK(plainListFirstScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void drawPictures(benchmark::State& state) {
    const auto shown = avatars(kFirstPictureId);
    drawAll(shown);
    for (auto _ : state) {
        state.SetIterationTime(pictureDrawSeconds.add(drawAll(shown)));
    }
}
BENCHMARK(drawPictures)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void drawInitials(benchmark::State& state) {
    const auto shown = avatars(kFirstDiscId);
    drawAll(shown);
    for (auto _ : state) {
        state.SetIterationTime(discDrawSeconds.add(drawAll(shown)));
    }
}
BENCHMARK(drawInitials)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The steady draw's floor: the same 1,000 pictures, decoded and cut round at 40 px beforehand,
// each in the plainest widget, which draws its kept picture and nothing else, of the avatar's
// size and rendered the same way. (A QLabel with the picture does more: its style lays the
// picture out on each paint.)
class PlainPicture : public QWidget {
public:
    explicit PlainPicture(QPixmap picture) : picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

IterationTimes plainDrawSeconds;

void drawPlainPictures(benchmark::State& state) {
    const auto sized = avatars(kFirstPictureId);
    std::vector<std::unique_ptr<PlainPicture>> widgets;
    for (int i = 0; i < kAvatars; ++i) {
        QImage image(480, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 120, 200));
        QPixmap round(40, 40);
        round.fill(Qt::transparent);
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QBrush(image.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(round.rect());
        painter.end();
        auto widget = std::make_unique<PlainPicture>(round);
        widget->resize(sized[size_t(i)]->size());
        widgets.push_back(std::move(widget));
    }
    QImage canvas(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    const auto drawPlain = [&] {
        QElapsedTimer took;
        took.start();
        for (const auto& widget : widgets) widget->render(&canvas);
        return took.nsecsElapsed() / 1e9;
    };
    drawPlain();
    for (auto _ : state) {
        state.SetIterationTime(plainDrawSeconds.add(drawPlain()));
    }
}
BENCHMARK(drawPlainPictures)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nfirst show of %d pictures from their files: the %d on screen in %.0f ms (target <= 200), all in %.0f ms "
                "(%d shown), longest UI loop stall %.1f ms (target < 16; the paints included)\n",
                kAvatars, kOnScreen, firstScreenMs, firstShowSeconds * 1000, picturesShown, firstShowStallMs);
    std::printf("Qt's one-off set-up of fonts and style, in a window painted before the page: %.0f ms\n", setUpMs);
    printRatio("the first screen of pictures", firstScreenMs / 1e3,
               "a plain QListView of uniform rows with the same pictures read from files", plainScreenMs / 1e3);
    printRatio(QStringLiteral("drawing %1 pictures").arg(kAvatars).toStdString(), pictureDrawSeconds.mean(),
               QStringLiteral("%1 plain widgets drawing the same pictures cut round").arg(kAvatars).toStdString(),
               plainDrawSeconds.mean());
    printRatio(QStringLiteral("drawing %1 pictures").arg(kAvatars).toStdString(), pictureDrawSeconds.mean(),
               QStringLiteral("%1 initials discs (a control)").arg(kAvatars).toStdString(), discDrawSeconds.mean());
    return 0;
}
