// The media of chat lines: which album items join the viewer and how it opens, the name a
// saved or shared video gets, and the hidden thumbnails kept across runs.
#include "chat_ui/src/line_media/album_viewer.h"
#include "chat_ui/src/line_media/chat_location_dialog.h"
#include "chat_ui/src/line_media/video_links.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks the rules for chat media on lines built in memory: what an album viewer holds, how a
// video is named, which thumbnails stay hidden and how a location is titled. The viewer tests use
// a fixture that is itself the AlbumMedia handed to viewInAlbum, so each read and the final open
// are recorded rather than carried out. The thumbnail test works on state that outlives one
// Preferences, so it calls forget before, between and after its steps.
ChatLine albumLine(const QString& id, qint64 serverId, const QString& kind, const QString& name) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    line.attachment = file;
    return line;
}

QStringList idsOf(const std::vector<ChatLine>& lines) {
    QStringList ids;
    for (const ChatLine& line : lines) ids << line.id;
    return ids;
}

TEST(AlbumViewer, WhatJoinsTheViewer) {
    ChatLine hiddenTheirs = albumLine("hidden theirs", 4, "image", "d.jpg");
    hiddenTheirs.hidden = true;
    ChatLine hiddenMine = albumLine("hidden mine", 5, "image", "e.jpg");
    hiddenMine.hidden = true;
    hiddenMine.fromMe = true;
    ChatLine revealed = albumLine("revealed", 6, "image", "f.jpg");
    revealed.hidden = true;
    revealed.editExtras().revealedAt = Timestamp::fromMillis(1);
    // Server id 0 alone does not decide. This line and "local" both have id 0 and a path, yet only
    // "local" joins, so the direct flag is what keeps this one out. "unsent" has neither flag nor
    // path and stays out too.
    ChatLine directUnsent = albumLine("direct unsent", 0, "image", "g.jpg");
    ChatAttachment direct = *directUnsent.attachment;
    direct.direct = true;
    direct.path = QStringLiteral("/tmp/g.jpg");
    directUnsent.attachment = direct;
    ChatLine localOnly = albumLine("local", 0, "image", "h.jpg");
    ChatAttachment local = *localOnly.attachment;
    local.path = QStringLiteral("/tmp/h.jpg");
    localOnly.attachment = local;
    const std::vector<ChatLine> album{
        albumLine("picture", 1, "image", "a.jpg"),
        albumLine("video", 2, "video", "b.mp4"),
        albumLine("video message", 3, "video", "video-message-1.mp4"),
        albumLine("selfie video", 7, "video", "selfie-video-1.mp4"),
        albumLine("file", 8, "file", "notes.pdf"),
        albumLine("unsent", 0, "image", "i.jpg"),
        hiddenTheirs, hiddenMine, revealed, directUnsent, localOnly,
    };
    // The album's order is kept. "video message" and "selfie video" have the kind "video" like
    // "b.mp4" and differ from it only in id, server id and file name. "hidden theirs" is out,
    // while a hidden line that is the member's own or has a revealedAt is in.
    EXPECT_EQ(idsOf(album_viewer::viewable(album)),
              (QStringList{"picture", "video", "hidden mine", "revealed", "local"}));
}

class AlbumViewerOpening : public ::testing::Test, public album_viewer::AlbumMedia {
protected:
    QCoro::Task<QByteArray> bytes(ChatLine line) override {
        read << line.id;
        co_return QByteArray("bytes of ") + line.id.toUtf8();
    }
    QCoro::Task<QString> file(ChatLine line) override {
        read << line.id;
        // Thrown inside a coroutine, so it reaches viewInAlbum where it awaits the task, not where
        // it makes the call.
        if (line.id == QLatin1String("missing")) throw std::runtime_error("gone from the service");
        co_return QStringLiteral("/media/") + line.attachment->name;
    }
    QCoro::Task<> open(const QWidget*, std::vector<ViewableMedia> items, int start) override {
        opened = std::move(items);
        openedAt = start;
        co_return;
    }

    // Waits for the whole task, so the records are complete on return and the references in
    // `tapped` stay valid throughout. The media's name matches no file name, which shows whether
    // the given media was used or the tapped line was read again.
    void view(std::vector<ChatLine> album, const ChatLine& tapped) {
        ViewableMedia media;
        media.name = QStringLiteral("the tapped one");
        waitForTask(album_viewer::viewInAlbum(&page, std::move(album), tapped, media, *this));
    }

    QStringList namesOpened() const {
        QStringList names;
        for (const ViewableMedia& item : opened) names << item.name;
        return names;
    }

    QWidget page;
    QStringList read;
    std::vector<ViewableMedia> opened;
    int openedAt = -1;
};

// In the first call the tapped line is not viewable itself, so it opens alone although the picture
// beside it is. In the second the album holds nothing else. Neither call may fetch anything.
TEST_F(AlbumViewerOpening, TheTappedItemOpensAloneWhenNothingElseJoins) {
    const ChatLine message = albumLine("video message", 3, "video", "video-message-1.mp4");
    const ChatLine picture = albumLine("picture", 1, "image", "a.jpg");
    view({picture, message}, message);
    EXPECT_EQ(namesOpened(), QStringList{"the tapped one"});
    view({picture}, picture);
    EXPECT_EQ(namesOpened(), QStringList{"the tapped one"});
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(AlbumViewerOpening, TheAlbumOpensInOrderAtTheTappedItemWithoutWhatCannotBeHad) {
    ChatLine hiddenMine = albumLine("hidden mine", 5, "image", "e.jpg");
    hiddenMine.hidden = true;
    hiddenMine.fromMe = true;
    const ChatLine tapped = albumLine("tapped", 2, "image", "b.jpg");
    view({albumLine("first", 1, "image", "a.jpg"), tapped, albumLine("missing", 3, "image", "c.jpg"), hiddenMine,
          albumLine("clip", 4, "video", "clip.mp4")},
         tapped);
    // Five lines go in and four come out: the read of "missing" throws and only that item is
    // dropped. The start is 1 because one item, "a.jpg", stands before the tapped one.
    EXPECT_EQ(namesOpened(), (QStringList{"a.jpg", "the tapped one", "e.jpg", "clip.mp4"}));
    EXPECT_EQ(openedAt, 1);
    EXPECT_EQ(opened[0].path, QStringLiteral("/media/a.jpg"));
    // A hidden picture is had in memory only.
    EXPECT_EQ(opened[2].bytes, QByteArray("bytes of hidden mine"));
    EXPECT_FALSE(opened[2].path);
    EXPECT_TRUE(opened[3].isVideo);
}

// The ending is what follows the last dot, in its own case, so "holiday.final.webm" gives "webm".
// A name without a dot, with only a leading one, or with nothing in it falls back to "mp4". The
// number is the line's time in milliseconds.
TEST(VideoLinks, TheSavedVideosName) {
    const std::vector<std::pair<QString, QString>> cases{
        {"clip.MOV", "Velto video 1704067200123.MOV"},
        {"holiday.final.webm", "Velto video 1704067200123.webm"},
        {"noextension", "Velto video 1704067200123.mp4"},
        {".hidden", "Velto video 1704067200123.mp4"},
        {"", "Velto video 1704067200123.mp4"},
    };
    for (const auto& [name, expected] : cases) {
        ChatLine line = albumLine("v", 1, "video", name);
        line.at = Timestamp::fromMillis(1704067200123);
        EXPECT_EQ(video_links::fileName(line), expected) << name.toStdString();
    }
}

TEST(VideoLinks, AHiddenThumbnailStaysHiddenAfterARestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    HiddenThumbnails::forget();
    {
        // The block ends this Preferences before a second one opens the same file, as a restart
        // would.
        Preferences prefs(file);
        // The toggle returns the new state: 41 was not listed and becomes hidden, 12 was listed
        // and is shown again. The text that is no number is passed over, which leaves just 41.
        prefs.setTextList(HiddenThumbnails::key, {QStringLiteral("12"), QStringLiteral("not a number")});
        EXPECT_TRUE(HiddenThumbnails::toggle(prefs, 41));
        EXPECT_FALSE(HiddenThumbnails::toggle(prefs, 12));
    }
    // Drops what is held in memory, so that the next answer has to come from the file.
    HiddenThumbnails::forget();
    Preferences again(file);
    EXPECT_EQ(HiddenThumbnails::of(again), QSet<qint64>{41});
    HiddenThumbnails::forget();
}

TEST(ChatLocationWords, TheDialogsTitle) {
    const Timestamp now = Timestamp::fromMillis(1704067200000);
    ChatLocation fixed;
    EXPECT_EQ(chatLocationTitle(fixed, now), QStringLiteral("Location"));
    ChatLocation untilStopped;
    untilStopped.live = true;
    // With -1 minutes the title says "until stopped", even though liveUntil is set an hour ahead.
    untilStopped.liveMinutes = -1;
    untilStopped.liveUntil = now.plusSeconds(3600);
    EXPECT_EQ(chatLocationTitle(untilStopped, now), QStringLiteral("Live location · Live until stopped"));
}

}  // namespace
}  // namespace velto
