/*
 * Runs downloadMedia against a local test service and checks the file it leaves, the progress it
 * reports and the sentence it fails with. The fixture writes one file of random bytes, serves it
 * under names and types the tests choose, and allows the service's address, which would otherwise
 * be refused as loopback. follow() records a download while run() turns the event loop until it
 * has ended. Allowances and limits are shared by the whole process, so the fixture keeps their
 * earlier values to put back.
 */
#include "video_editor_advanced/src/media_download.h"
#include "edited_media.h"

#include "media/src/camera_media_exception.h"
#include "platform/src/app_folders.h"
#include "platform/src/public_address_guard.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "wait_on_events.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Expected for HTML and JSON answers alike, and compared word for word.
const QString kWebPage =
    "That link is a web page, not a media file. Links to YouTube and other video sites cannot be downloaded here; paste a "
    "direct link to a video or sound file (.mp4, .mp3, .m4a…), or open a file from this device.";

// One download as a test watches it: its end and everything its progress said.
struct Download {
    // Stays empty on failure, as failure does on success.
    std::optional<QString> path;
    std::optional<QString> failure;
    // An empty entry is a report made while the full length was unknown.
    std::vector<std::optional<double>> progress;
    bool done = false;
};

// Holds a reference to download across its waits, so the caller must keep that object in place
// until done is set. An exception of another type skips done, and run() then fails on its time
// limit.
QCoro::Task<> follow(QUrl link, Download& download) {
    try {
        auto running = downloadMedia(std::move(link), [&download](std::optional<double> f) { download.progress.push_back(f); });
        download.path = co_await running;
    } catch (const CameraMediaException& failure) {
        download.failure = failure.message();
    }
    // Set last, so whoever sees it finds path or failure already filled in.
    download.done = true;
}

// The test service serving one file of random bytes under several names and types, reached
// through an allowance of exactly its host and port.
class MediaDownloadTest : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    MediaDownloadTest() {
        EXPECT_TRUE(service.start());
        QByteArray bytes(200'000, Qt::Uninitialized);
        // Fills 200,000 / 4 = 50,000 whole words, so the size must stay a multiple of four or the
        // last bytes remain unset. The fixed seed gives the same content on every run.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        content = bytes;
        QFile file(folder.filePath("media.bin"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Has to follow start(), since the port belongs to the allowance.
        PublicAddressGuard::allowances = {{"127.0.0.1", service.port()}};
        // The temporary folder may already hold edit files, so tests count from here.
        filesBefore = madeEditFiles();
    }

    // May be called again in a test to add a name; the bytes behind it are the same, so only name
    // and type can change the outcome.
    void serve(const QString& name, const QString& mime) {
        service.store("media files")[name.toStdString()] = {{"path", folder.filePath("media.bin").toStdString()},
                                                            {"mime", mime.toStdString()}};
    }
    QUrl link(const QString& path) const { return QUrl(service.baseUrl() + path); }

    Download run(const QUrl& url) {
        Download download;
        // The task is kept in a variable for as long as the wait lasts.
        auto following = follow(url, download);
        EXPECT_TRUE(testing_support::waitOnEvents([&] { return download.done; }, std::chrono::seconds(30)));
        return download;
    }
    // Also fails the test if a file arrived, and gives an empty string when no failure was
    // recorded.
    QString failureOf(const QUrl& url) {
        const Download download = run(url);
        EXPECT_FALSE(download.path) << url.toString().toStdString();
        return download.failure.value_or("");
    }
    QByteArray contentOf(const Download& download) {
        QFile file(download.path.value_or(""));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int newFiles() const { return madeEditFiles() - filesBefore; }

    // These initialisers run before the constructor's body, so they take the values from before
    // the fixture sets its own allowance.
    ScopedRestore<std::vector<PublicAddressGuard::Allowance>> allowancesBack{PublicAddressGuard::allowances};
    ScopedRestore<MediaDownloadLimits> limitsBack{mediaDownloadLimits};
    QTemporaryDir folder;
    TestService service;
    QByteArray content;
    int filesBefore = 0;
};

}  // namespace

TEST_F(MediaDownloadTest, ChoosesTheExtensionFromThePathOrTheType) {
    struct Case {
        QString name;
        QString mime;
        QString extension;
    };
    // A known extension in the path wins in any case of letters, as song.M4A shows against a type
    // that says nothing. Otherwise the type decides, and with neither known the result is bin. A
    // name that is all extension, like .ogg, counts as having none.
    const Case cases[] = {{"clip.MP4", "video/mp4", "mp4"},          {"download", "audio/mpeg", "mp3"},
                          {"x.jpeg2000", "image/x-jp2", "bin"},       {"film", "video/webm", "mp4"},
                          {".ogg", "application/octet-stream", "bin"}, {"song.M4A", "application/octet-stream", "m4a"}};
    for (const Case& c : cases) {
        serve(c.name, c.mime);
        const Download download = run(link("/test-media/" + c.name));
        ASSERT_TRUE(download.path) << c.name.toStdString() << ": " << download.failure.value_or("").toStdString();
        EXPECT_EQ(QFileInfo(*download.path).suffix(), c.extension) << c.name.toStdString();
        EXPECT_EQ(contentOf(download), content) << c.name.toStdString();
    }
    // Header names do not depend on case, so they are lowered before the lookup.
    QMap<QByteArray, QByteArray> sent;
    for (const auto& [name, value] : service.requests().last().headers) sent.insert(name.toLower(), value);
    EXPECT_EQ(sent.value("user-agent"), "VeltoRorid/1.0");
    EXPECT_FALSE(sent.contains("authorization"));
}

TEST_F(MediaDownloadTest, RefusesSchemesStatusesAndWebPages) {
    // The charset after the type must not hide that this is a web page.
    serve("page", "text/html; charset=utf-8");
    serve("data", "application/json");
    service.injectFault("GET", "/test-media/busy", ServiceFault::answer(503));
    EXPECT_EQ(failureOf(QUrl("ftp://127.0.0.1/clip.mp4")), "Paste a link that starts with http:// or https://.");
    // Without a scheme the address is relative, and it gets the same answer as a scheme that is
    // not allowed.
    EXPECT_EQ(failureOf(QUrl("clip.mp4")), "Paste a link that starts with http:// or https://.");
    EXPECT_EQ(failureOf(link("/test-media/missing")), "The link answered 404.");
    EXPECT_EQ(failureOf(link("/test-media/busy")), "The link answered 503.");
    EXPECT_EQ(failureOf(link("/test-media/page")), kWebPage);
    EXPECT_EQ(failureOf(link("/test-media/data")), kWebPage);
    EXPECT_EQ(newFiles(), 0);
}

TEST_F(MediaDownloadTest, ReportsProgressWithAndWithoutALength) {
    serve("clip.mp4", "video/mp4");
    const Download sized = run(link("/test-media/clip.mp4"));
    ASSERT_FALSE(sized.progress.empty());
    // An empty optional sorts before any number, so reports without a length could come first here
    // but not after a number.
    EXPECT_TRUE(std::is_sorted(sized.progress.begin(), sized.progress.end()));
    EXPECT_DOUBLE_EQ(sized.progress.back().value_or(0), 1);

    const Download unsized = run(link("/test-media/clip.mp4?unsized=1"));
    EXPECT_EQ(contentOf(unsized), content);
    // all_of is true for an empty list, so this check is what proves that progress was reported at
    // all.
    ASSERT_FALSE(unsized.progress.empty());
    EXPECT_TRUE(std::all_of(unsized.progress.begin(), unsized.progress.end(), [](const auto& f) { return !f; }));
}

TEST_F(MediaDownloadTest, FollowsRedirectsOnlyToAllowedPlaces) {
    serve("clip.mp4", "video/mp4");
    const QString target = service.baseUrl() + "/test-media/clip.mp4";
    // The target is percent-encoded so that it stays one value of the query.
    const Download moved = run(link("/test-media/old?to=" + QString::fromLatin1(QUrl::toPercentEncoding(target))));
    EXPECT_EQ(contentOf(moved), content);
    EXPECT_EQ(QFileInfo(moved.path.value_or("")).suffix(), "mp4");

    // Five redirects are followed; a sixth is the answer.
    const auto chain = [&](int hops) {
        // Builds from the inside out: each pass wraps the whole address so far, encoded again, so
        // chain(2) leads from hop to hop to the clip.
        QString address = target;
        for (int hop = 0; hop < hops; ++hop)
            address = service.baseUrl() + "/test-media/hop?to=" + QString::fromLatin1(QUrl::toPercentEncoding(address));
        return QUrl(address);
    };
    EXPECT_EQ(contentOf(run(chain(5))), content);
    EXPECT_EQ(failureOf(chain(6)), "The link answered 302.");

    // Same host but another port, which the allowance does not cover.
    TestService elsewhere;
    ASSERT_TRUE(elsewhere.start());
    const QString loopback = elsewhere.baseUrl() + "/test-media/clip.mp4";
    EXPECT_EQ(failureOf(link("/test-media/old?to=" + QString::fromLatin1(QUrl::toPercentEncoding(loopback)))),
              "Could not reach that link.");
    // The refusal comes before a request is sent, not after reading the answer.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(failureOf(link("/test-media/old?to=" + QString::fromLatin1(QUrl::toPercentEncoding("file:///etc/passwd")))),
              "Could not reach that link.");

    // Without the allowance the service is one more loopback address.
    PublicAddressGuard::allowances.clear();
    // Forgets the earlier downloads, so an empty list proves this one never arrived.
    service.clearRequests();
    EXPECT_EQ(failureOf(link("/test-media/clip.mp4")), "Could not reach that link.");
    EXPECT_TRUE(service.requests().isEmpty());
    // The two files are from the single redirect and the chain of five; the refused links left
    // none.
    EXPECT_EQ(newFiles(), 2);
}

TEST_F(MediaDownloadTest, RefusesWhatIsTooBigStatedOrNot) {
    serve("clip.mp4", "video/mp4");
    // A quarter of the 200,000 bytes served. The sentence still names 1 GB, as its text does not
    // follow this value.
    mediaDownloadLimits.maxBytes = 50'000;
    const QString tooBig = "That file is too big to download here (the most is 1 GB).";
    const Download stated = run(link("/test-media/clip.mp4"));
    EXPECT_EQ(stated.failure, tooBig);
    EXPECT_TRUE(stated.progress.empty());  // refused before reading
    // No length is stated here, so the size shows only while reading, and the part already read
    // must not stay behind as a file.
    EXPECT_EQ(failureOf(link("/test-media/clip.mp4?unsized=1")), tooBig);
    EXPECT_EQ(newFiles(), 0);
}

TEST_F(MediaDownloadTest, AQuietAnswerFailsAfterThirtySeconds) {
    serve("clip.mp4", "video/mp4");
    VirtualTime time;
    struct Case {
        const char* what;
        QString path;
    };
    // Far longer than the thirty seconds under test, so the download gives up first.
    service.injectFault("GET", "/test-media/held", ServiceFault::delayed(std::chrono::minutes(10)));
    serve("held", "video/mp4");
    for (const Case& c : {Case{"body stops halfway", "/test-media/clip.mp4?slow=1"}, Case{"head never comes", "/test-media/held"}}) {
        Download download;
        // The clock may move only once the request has reached the service; otherwise the seconds
        // would pass before the wait under test began.
        const int asked = int(service.requests().size());
        auto following = follow(link(c.path), download);
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return int(service.requests().size()) > asked; }, std::chrono::seconds(10)));
        if (c.path.contains("slow")) {
            // Every byte of the half that comes, before the clock moves: each piece restarts the wait.
            ASSERT_TRUE(testing_support::waitOnEvents(
                [&] { return !download.progress.empty() && download.progress.back().value_or(0) >= 0.5; }, std::chrono::seconds(10)));
        }
        time.advance(std::chrono::seconds(29));
        // Gives a timeout that fires too early the chance to be seen before done is checked at 29
        // s.
        settleEventLoop();
        EXPECT_FALSE(download.done) << c.what;
        time.advance(std::chrono::seconds(1));
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return download.done; }, std::chrono::seconds(10))) << c.what;
        EXPECT_EQ(download.failure, "The link did not answer.") << c.what;
    }
    EXPECT_EQ(newFiles(), 0);
}
