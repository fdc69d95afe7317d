/*
 * Checks with tables of inputs how a name gives its mime type, how a stored path becomes a
 * readable name, and how a name from outside is cut down to its last part. Failed table rows print
 * their input.
 */
#include "media/src/media_names.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(MimeFor, LooksOnlyAfterTheLastDot) {
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"photo.JPG", "image/jpeg"},
        {"/tmp/clip.m4v", "video/mp4"},
        {"voice.opus", "audio/ogg"},
        {"talk.weba", "audio/webm"},
        {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"notes.txt", "text/plain"},
        {"archive.tar.gz", "application/octet-stream"},
        {"readme", "application/octet-stream"},
        {"ends.", "application/octet-stream"},
        {"C:\\my.files\\readme", "application/octet-stream"},
    };
    // The last row has its only dot in a folder name, so what follows it is no known extension.
    for (const auto& c : cases) EXPECT_EQ(mimeFor(c.name), c.type) << c.name;
}

TEST(MediaNames, KeepsMeaningfulNamesAndDatesTheRest) {
    // Fixed, so the dated names can be written out in the table.
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 3));
    struct Case {
        const char* path;
        const char* kind;
        QString name;
    };
    // Leading 13-digit groups are dropped, even two in a row, but the nine digits of
    // 123456789_a.png stay. 1712345678901_2.mp4 shrinks to "2", which has no letters, so it is
    // dated with the prefix of its kind. A name without an extension gets one from the kind, and
    // the dot that starts .hidden does not count as one.
    const Case cases[] = {
        {"C:\\media\\1712345678901_holiday.jpeg", "photo", "holiday.jpeg"},
        {"/tmp/camera/1712345678901_2.mp4", "video", "VID_20240307_090503.mp4"},
        {"clip", "video", "clip.mp4"},
        {".hidden", "audio", ".hidden.m4a"},
        {"12345.jpg", "photo", "IMG_20240307_090503.jpg"},
        {"1712345678901_1712345679000_note.m4a", "audio", "note.m4a"},
        {"123456789_a.png", "photo", "123456789_a.png"},
        {"/tmp/camera/", "video", "VID_20240307_090503.mp4"},
        {"/a/b\\7", "audio", "REC_20240307_090503.m4a"},
        {"Shot.PNG", "photo", "Shot.PNG"},
    };
    for (const auto& c : cases) EXPECT_EQ(MediaNames::clean(c.path, c.kind, at), c.name) << c.path;
    // A year below 1000 is not padded: 999 gives seven digits before the underscore.
    EXPECT_EQ(MediaNames::stamp(QDateTime(QDate(999, 1, 1), QTime(0, 0))), "9990101_000000");
}

TEST(MediaNames, NamesFromOutsideArePlain) {
    // Both kinds of slash separate parts; a last part that is empty or ".." becomes "file".
    const std::pair<QString, QString> cases[] = {
        {"../../x.txt", "x.txt"}, {"/etc/x", "x"},  {"C:\\a\\b.png", "b.png"},
        {"..", "file"},           {"", "file"},     {"Talk.m4a", "Talk.m4a"},
        {"Yourself - ../../../etc/cron.d/job.txt", "job.txt"},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(MediaNames::plain(name), plain) << name.toStdString();
    // The second argument takes the place of "file" as the fallback.
    EXPECT_EQ(MediaNames::plain("/", "export.txt"), "export.txt");
}
