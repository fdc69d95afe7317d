/*
 * Checks the rules behind the media viewer as plain functions, without opening a viewer. Tables of
 * cases pair a position or an item with the title or the controls expected for it. Further tests
 * follow an item whose loader has answered, and the handles for taking files.
 */
#include "media/src/media_viewer_rules.h"
#include "media/src/velto_web.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(MediaViewerRules, TitleForPositions) {
    struct Case {
        int at, count;
        QString name, spoken, counter;
    };
    // Positions count from 0 but are shown from 1, so index 1 of 5 reads "2 of 5". A single item
    // has no counter, and the separator appears only when there is both a counter and a name.
    const std::vector<Case> cases{
        {0, 1, "beach.jpg", "beach.jpg", ""},
        {1, 5, "beach.jpg", "2 of 5 · beach.jpg", "2 of 5"},
        {4, 5, "", "5 of 5", "5 of 5"},
        {0, 1, "", "", ""},
    };
    for (const Case& c : cases) {
        const ViewerTitle title = viewerTitle(c.at, c.count, c.name);
        EXPECT_EQ(title.spoken, c.spoken);
        EXPECT_EQ(title.counter, c.counter);
        EXPECT_EQ(title.name, c.name);
    }
    // A start outside the list is moved to its nearest end: 9 of 3 items becomes index 2, and -1
    // becomes 0.
    EXPECT_EQ(viewerStart(9, 3), 2);
    EXPECT_EQ(viewerStart(-1, 3), 0);
}

TEST(MediaViewerRules, ControlsEachKindOfItemOffers) {
    using C = ViewerControl;
    // Starts from a default item and lets the caller set only the fields that matter, for videos
    // as well as pictures.
    auto picture = [](auto fill) {
        ViewableMedia item;
        fill(item);
        return item;
    };
    const auto withBytes = picture([](ViewableMedia& i) { i.bytes = QByteArray("x"); });
    const auto withPathAndEdit = picture([](ViewableMedia& i) {
        i.path = "/tmp/a.jpg";
        i.onEdit = [] {};
    });
    const auto urlOnly = picture([](ViewableMedia& i) { i.url = "http://x/a.jpg"; });
    const auto urlWithEdit = picture([](ViewableMedia& i) {
        i.url = "http://x/a.jpg";
        i.onEdit = [] {};
    });
    const auto emptyPath = picture([](ViewableMedia& i) { i.path = ""; });
    const auto video = picture([](ViewableMedia& i) {
        i.isVideo = true;
        i.path = "/tmp/v.mp4";
    });
    const auto videoByLoader = picture([](ViewableMedia& i) {
        i.isVideo = true;
        // The loader would answer none, yet share is still offered: having a loader is enough.
        i.videoFile = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    });
    const auto videoUrl = picture([](ViewableMedia& i) {
        i.isVideo = true;
        i.url = "http://x/v.mp4";
    });
    EXPECT_EQ(viewerControlsOf(withBytes, true), (std::vector<C>{C::share, C::copy, C::save, C::ok}));
    EXPECT_EQ(viewerControlsOf(withPathAndEdit, true), (std::vector<C>{C::share, C::copy, C::save, C::edit, C::ok}));
    EXPECT_EQ(viewerControlsOf(urlOnly, true), (std::vector<C>{C::ok}));
    EXPECT_EQ(viewerControlsOf(urlWithEdit, true), (std::vector<C>{C::edit, C::ok}));
    // An empty path counts as no path, so only ok remains.
    EXPECT_EQ(viewerControlsOf(emptyPath, true), (std::vector<C>{C::ok}));
    EXPECT_EQ(viewerControlsOf(video, true), (std::vector<C>{C::share, C::ok}));
    EXPECT_EQ(viewerControlsOf(videoByLoader, true), (std::vector<C>{C::share, C::ok}));
    // A video known only by its address gets no controls at all, while a picture in the same
    // position keeps ok.
    EXPECT_TRUE(viewerControlsOf(videoUrl, true).empty());
    EXPECT_TRUE(viewerControlsOf(withBytes, false).empty());
}

TEST(ViewableMedia, ReadReplacesALoaderItem) {
    ViewableMedia item;
    item.url = "http://x/a.jpg";
    item.headers = {{"Authorization", "Bearer t"}};
    item.name = "a.jpg";
    item.mime = "image/jpeg";
    item.pictureFile = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    item.captions = QList<TimedWords>{};

    // With a path as the answer the item becomes a plain local file: the request headers, the
    // loader and the captions are dropped.
    const ViewableMedia file = item.read(QString("/tmp/a.jpg"));
    EXPECT_EQ(file.path, "/tmp/a.jpg");
    EXPECT_TRUE(file.headers.isEmpty());
    EXPECT_FALSE(file.pictureFile || file.captions);

    // Without a file the address takes over, and it keeps its headers because the request still
    // needs them.
    const ViewableMedia network = item.read(std::nullopt);
    EXPECT_EQ(network.url, item.url);
    EXPECT_EQ(network.headers, item.headers);
    EXPECT_FALSE(network.path || network.pictureFile);

    item.url.reset();
    // With neither file nor address the item gets empty bytes, so it still has a source, one that
    // holds no picture.
    const ViewableMedia broken = item.read(std::nullopt);
    EXPECT_EQ(broken.bytes, QByteArray());
    EXPECT_EQ(broken.name, "a.jpg");
    EXPECT_FALSE(broken.isVideo);
}

TEST(VeltoWeb, HandlesAreDistinctAndNeverRegisteredHere) {
    const VeltoWeb::Handle first = VeltoWeb::takeFiles();
    const VeltoWeb::Handle second = VeltoWeb::takeFiles();
    EXPECT_NE(first, second);
    EXPECT_TRUE(VeltoWeb::takers().empty());
    VeltoWeb::stopTaking(first);
    // Stopping the same handle twice has to be harmless.
    VeltoWeb::stopTaking(first);
    EXPECT_TRUE(VeltoWeb::takers().empty());
}
