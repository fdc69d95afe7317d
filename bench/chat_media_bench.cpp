// Measures the chat media page of a chat with 5,000 pictures against the floor of a plain Qt
// grid of as many tiles of the same size, built and shown the same way in the same run, whose
// on-screen tiles get their pictures decoded at tile size and painted in one after the other:
// the time from making the page to its first screen of tiles drawn with their pictures (goal:
// under 200 ms), and how many pictures were decoded for it (only the tiles on screen should
// be). Each picture is a 1600 by 1200 photo, decoded at tile size in a background worker.
// Then the page of all chats over 100 chats of 5,000 lines each (every tenth line a picture,
// 50,000 tiles): the time from one arriving line to the grid drawn again, against merging the
// media of one such chat in the same run (goal: within a frame, 16.7 ms, of that merge), both as
// the mean of eight runs after two untimed ones.
// It fails (exit code 1) when a goal is missed.
// Run by hand: `build/bench/chat_media_bench` (offscreen unless a display is named).
#include "bench_support.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_items.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/chat_media/media_tile_grid.h"
#include "platform/src/preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <cstdio>

using namespace velto;

namespace {

constexpr int pictureCount = 5'000;
constexpr QSize window(420, 760);

struct Figures {
    double drawnMs = 0;  // the grid drawn, pictures still on their way
    double firstScreenMs = 0;
    int decoded = 0;
    int onScreen = 0;
};
Figures page;
Figures floorTiles;

constexpr int chatCount = 100;
constexpr int linesPerChat = 5'000;
RunTimes arrival;  // one arriving line until the grid is drawn again
RunTimes mergeOneChat;

double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// The engine's side of the store, never asked here: the page's pictures come from the files.
class NoSource : public ChatMediaSource {
public:
    std::optional<Chat> chatOf(const QString&) const override { return Chat{5, 0}; }
    std::optional<QString> keyOfServerId(qint64) const override { return QStringLiteral("u5"); }
    QCoro::Task<QByteArray> download(ChatLine, bool, QString) override { co_return QByteArray(); }
    QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64, QString) override { co_return std::nullopt; }
    QCoro::Task<> uploadPoster(qint64, QByteArray, QString) override { co_return; }
    void listen(GoneListener, SentListener) override {}
};

struct Subject {
    QTemporaryDir folder;
    std::unique_ptr<VeltoChat> chat;
    NoSource source;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ChatMediaStore> store;
    QString photo;

    Subject() {
        const QDir dir(folder.path());
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        QImage picture(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, 128 + (x + y) % 64));
        picture.save(photo, "JPEG", 85);
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = dir.filePath(QStringLiteral("velto_chat.json"));
        chat = std::make_unique<VeltoChat>(std::move(setup));
        chat->conversationWith(5);
        std::vector<ChatLine> lines;
        for (int i = 0; i < pictureCount; ++i) {
            ChatLine line;
            line.id = QStringLiteral("p") + QString::number(i + 1);
            line.serverId = i + 1;
            line.at = Timestamp::fromMillis(1704067200000 + qint64(i) * 60'000);
            ChatAttachment attachment;
            attachment.kind = QStringLiteral("image");
            attachment.name = QStringLiteral("photo %1.jpg").arg(i + 1);
            attachment.mime = QStringLiteral("image/jpeg");
            attachment.bytes = 400'000;
            line.attachment = attachment;
            lines.push_back(std::move(line));
        }
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("preferences.json")));
        store = std::make_unique<ChatMediaStore>(
            source, std::make_unique<ChatMediaFolder>(dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp"))), *prefs);
    }

    // Every picture is the one photo.
    struct OnePhoto final : TilePictureSource {
        explicit OnePhoto(const Subject& subject) : subject(subject) {}
        QCoro::Task<QString> file(ChatMedia) override { co_return subject.photo; }
        std::optional<QByteArray> posterNow(qint64) override { return std::nullopt; }
        QCoro::Task<std::optional<QByteArray>> poster(qint64, std::optional<QString>, bool) override { co_return std::nullopt; }
        const Subject& subject;
    };
    OnePhoto pictures{*this};
};

// The rows whose tiles lie inside the grid's viewport.
std::vector<int> rowsOnScreen(const QListView& view) {
    std::vector<int> rows;
    const QRect shown = view.viewport()->rect();
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QRect tile = view.visualRect(view.model()->index(row, 0));
        if (tile.top() > shown.bottom()) break;
        if (tile.intersects(shown)) rows.push_back(row);
    }
    return rows;
}

void mediaPage(benchmark::State& state) {
    for (auto _ : state) {
        Subject subject;
        QElapsedTimer open;
        open.start();
        ChatMediaPage shown(QStringLiteral("u5"), QStringLiteral("Ann"), *subject.chat, *subject.store, &subject.pictures);
        shown.resize(window);
        shown.show();
        shown.grab();
        page.drawnMs = msSince(open);
        MediaTileGrid& grid = *shown.grid();
        const std::vector<int> rows = rowsOnScreen(grid);
        const auto allDrawn = [&] {
            for (const int row : rows)
                if (shown.pictures().tile(grid.tiles().item(row)).state == MediaTilePictures::State::fetching) return false;
            return true;
        };
        while (!allDrawn()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        grid.viewport()->grab();
        page.firstScreenMs = msSince(open);
        page.decoded = shown.pictures().decodes();
        page.onScreen = int(rows.size());
        state.SetIterationTime(page.firstScreenMs / 1000);
    }
}
BENCHMARK(mediaPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor: a plain Qt grid of as many tiles, and the pictures of the tiles on screen decoded at
// tile size by QImageReader one after the other and painted into them with QPainter.
void plainTiles(benchmark::State& state) {
    const Subject photos;
    for (auto _ : state) {
        QStringList names;
        for (int i = 0; i < pictureCount; ++i) names << QStringLiteral("photo %1.jpg").arg(i + 1);
        QElapsedTimer open;
        open.start();
        QStringListModel model(names);
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setUniformItemSizes(true);
        view.setResizeMode(QListView::Adjust);
        const int tile = MediaTileGrid::tileSizeFor(window.width());
        view.setGridSize(QSize(tile + MediaTileGrid::gap, tile + MediaTileGrid::gap));
        view.setModel(&model);
        view.resize(window);
        view.show();
        QPixmap frame = view.viewport()->grab();
        const std::vector<int> rows = rowsOnScreen(view);
        QPainter painter(&frame);
        for (const int row : rows) {
            QImageReader reader(photos.photo);
            reader.setScaledSize(QSize(tile, tile));
            painter.drawImage(view.visualRect(model.index(row, 0)).topLeft(), reader.read());
        }
        painter.end();
        floorTiles.firstScreenMs = msSince(open);
        floorTiles.onScreen = int(rows.size());
        state.SetIterationTime(floorTiles.firstScreenMs / 1000);
    }
}
BENCHMARK(plainTiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

ChatLine pictureLine(qint64 serverId, qint64 minute) {
    ChatLine line;
    line.id = QStringLiteral("p") + QString::number(serverId);
    line.serverId = serverId;
    line.at = Timestamp::fromMillis(1704067200000 + minute * 60'000);
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("image");
    attachment.name = QStringLiteral("photo %1.jpg").arg(serverId);
    attachment.mime = QStringLiteral("image/jpeg");
    attachment.bytes = 400'000;
    line.attachment = attachment;
    return line;
}

// 100 chats of 5,000 lines: words, and a picture every tenth line.
void fillChats(VeltoChat& chat) {
    for (int c = 0; c < chatCount; ++c) {
        const qint64 friendId = 100 + c;
        const QString key = chat.conversationWith(friendId).key();
        std::vector<ChatLine> lines;
        lines.reserve(linesPerChat);
        for (int i = 0; i < linesPerChat; ++i) {
            const qint64 serverId = qint64(c) * linesPerChat + i + 1;
            if (i % 10 == 0) {
                lines.push_back(pictureLine(serverId, i * chatCount + c));
                continue;
            }
            ChatLine words;
            words.id = QStringLiteral("w") + QString::number(serverId);
            words.serverId = serverId;
            words.text = QStringLiteral("words of line %1").arg(i);
            words.at = Timestamp::fromMillis(1704067200000 + qint64(i * chatCount + c) * 60'000);
            lines.push_back(std::move(words));
        }
        chat.updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    }
}

void arrivingLine(benchmark::State& state) {
    for (auto _ : state) {
        Subject subject;
        fillChats(*subject.chat);
        ChatMediaPage shown(std::nullopt, ChatMediaPage::allTitle, *subject.chat, *subject.store, &subject.pictures);
        shown.resize(window);
        shown.show();
        shown.grab();
        const QString key = subject.chat->conversationWith(150).key();
        const Conversation* one = subject.chat->conversation(key);
        const RunTimes merge = timeRuns(2, 8, [&] {
            const std::vector<ChatMedia> merged = chat_media_items::merged({}, {one}, Timestamp::fromMillis(1704067200000));
            benchmark::DoNotOptimize(merged.size());
        });
        mergeOneChat = merge;

        // Each arrival is a newer picture line of the same chat, so every one becomes the first tile.
        qint64 newest = qint64(chatCount) * linesPerChat;
        bool newestFirst = true;
        const RunTimes arrivals = timeRuns(2, 8, [&] {
            ++newest;
            subject.chat->updateConversation(key, [&](const Conversation& conversation) {
                ConversationChanges changes;
                changes.lines = conversation.lines().appended(pictureLine(newest, newest));
                return conversation.copyWith(changes);
            });
            QCoreApplication::processEvents();
            shown.grid()->viewport()->grab();
            newestFirst = newestFirst && shown.grid()->tiles().item(0).serverId == newest;
        });
        if (!newestFirst) state.SkipWithError("an arriving picture is not the newest tile");
        arrival = arrivals;
        state.SetIterationTime(arrivals.mean);
    }
}
BENCHMARK(arrivingLine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        constexpr double goalMs = 200;
        bool met = true;
        std::printf("\n%d pictures, %d px wide\n", pictureCount, window.width());
        velto::printAgainstFloor("first screen of tiles", "media page", page.firstScreenMs, "plain tiles with their pictures",
                                 floorTiles.firstScreenMs, goalMs, "ms");
        std::printf("grid drawn before its pictures: media page %.2f ms\n", page.drawnMs);
        // The machine's load beside the figures: the decoding shares its cores with whatever else runs.
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average (1, 5, 15 min): %s\n", load.readLine().split(' ').mid(0, 3).join(' ').constData());
        std::printf("pictures decoded: %d for %d tiles on screen (%d of %d tiles on screen in the plain grid); decoded / on screen = %.2f\n",
                    page.decoded, page.onScreen, floorTiles.onScreen, pictureCount,
                    page.onScreen > 0 ? double(page.decoded) / page.onScreen : 0.0);
        constexpr double frameMs = 16.7;
        const double goalArrivalMs = mergeOneChat.mean * 1e3 + frameMs;
        std::printf("\n%d chats of %d lines, one arriving line to the grid drawn again (goal %.2f ms: the merge and a frame)\n",
                    chatCount, linesPerChat, goalArrivalMs);
        velto::printRatio("an arriving line drawn", arrival, "merging one chat's media", mergeOneChat);
        if (page.firstScreenMs > goalMs) {
            std::printf("FAILED: the first screen of tiles took %.2f ms\n", page.firstScreenMs);
            met = false;
        }
        if (arrival.mean <= 0 || arrival.mean * 1e3 > goalArrivalMs) {
            std::printf("FAILED: an arriving line took %.2f ms to draw\n", arrival.mean * 1e3);
            met = false;
        }
        return met;
    });
}
