#include "create/src/ui/create_frame_view.h"
#include "ui/src/velto_icons.h"

#include <QCoreApplication>
#include <QPromise>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;

namespace {

// Reads that answer only when the test says so.
struct HeldReads {
    std::vector<std::pair<QString, std::shared_ptr<QPromise<CreatePictureRead>>>> waiting;

    CreateFrames::Reader reader() {
        return [this](const QString& path) {
            auto promise = std::make_shared<QPromise<CreatePictureRead>>();
            promise->start();
            waiting.emplace_back(path, promise);
            return promise->future();
        };
    }
    void answer(int index, QColor colour) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(colour);
        waiting[size_t(index)].second->addResult(CreatePictureRead{.picture = picture});
        waiting[size_t(index)].second->finish();
    }
};

void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

CreateClip photo(const QString& id, const QString& file) {
    return CreateClip{.id = id, .kind = ClipKind::photo, .file = file};
}

CreateOverlay words(const QString& text) { return CreateOverlay{.id = QStringLiteral("o"), .text = text}; }

}  // namespace

TEST(CreateFrameView, ALatePictureForAnEarlierClipIsDropped) {
    HeldReads reads;
    CreateFrames frames(reads.reader());
    CreateFrameView view(frames);
    view.setFolder(QStringLiteral("/drafts/d1"));
    view.resize(180, 320);
    view.show();
    view.setClip(photo(QStringLiteral("a"), QStringLiteral("a.jpg")));
    view.setClip(photo(QStringLiteral("b"), QStringLiteral("b.jpg")));
    ASSERT_EQ(reads.waiting.size(), 2u);
    EXPECT_EQ(reads.waiting[0].first, QStringLiteral("/drafts/d1/a.jpg"));

    reads.answer(0, Qt::red);
    settle();
    EXPECT_FALSE(view.picture());

    reads.answer(1, Qt::green);
    settle();
    ASSERT_TRUE(view.picture());
    EXPECT_EQ(view.picture()->pixelColor(0, 0), QColor(Qt::green));

    // The same clip again reads nothing new.
    view.setClip(photo(QStringLiteral("b"), QStringLiteral("b.jpg")));
    EXPECT_EQ(reads.waiting.size(), 2u);
}

TEST(CreateFrameView, AVideoWithoutStillShowsTheFilmIcon) {
    CreateFrames frames([](const QString&) { return QtFuture::makeReadyFuture(CreatePictureRead{}); });
    CreateFrameView view(frames);
    view.resize(180, 320);
    view.show();
    view.setClip(CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("v.mp4")});
    settle();
    auto* icon = view.findChild<VeltoIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->name(), QStringLiteral("movie"));

    QWidget player;
    view.setLiveVideo(&player);
    EXPECT_FALSE(icon->isVisible());
    view.setLiveVideo(nullptr);
    view.setClip(photo(QStringLiteral("p"), QStringLiteral("p.jpg")));
    EXPECT_FALSE(icon->isVisible());
}

TEST(CreateFrameView, AChangedOverlayRepaintsOnlyTheOverlayLayer) {
    CreateFrames frames([](const QString&) { return QtFuture::makeReadyFuture(CreatePictureRead{}); });
    CreateFrameView view(frames);
    view.resize(180, 320);
    view.show();
    view.setClip(CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")});
    view.setOverlays({words(QStringLiteral("One"))});
    settle();
    const int clipDraws = view.clipLayer().drawCount();
    const int overlayDraws = view.overlayLayer().drawCount();
    ASSERT_GT(clipDraws, 0);

    view.setOverlays({words(QStringLiteral("Two"))});
    settle();
    EXPECT_EQ(view.clipLayer().drawCount(), clipDraws);
    EXPECT_GT(view.overlayLayer().drawCount(), overlayDraws);

    // The same overlays again repaint nothing.
    const int afterChange = view.overlayLayer().drawCount();
    view.setOverlays({words(QStringLiteral("Two"))});
    settle();
    EXPECT_EQ(view.overlayLayer().drawCount(), afterChange);
}
