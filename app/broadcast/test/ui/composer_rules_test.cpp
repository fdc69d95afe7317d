// The composer's decisions without a screen: the files it takes and its note for the others
// (sized on sparse files, never read), its labels for each way of opening, the changed test and
// the who-sees-it lines.
#include "broadcast/src/ui/composer_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace velto;

namespace {

// The fixture makes files of exact sizes in a temporary directory, which goes away with its
// contents when the test ends. The tests hand the paths to addPickedFiles and compare the files
// and the note that come back. names() drops the directory part, which differs on each run, so
// that a table can list plain file names.
class ComposerFiles : public ::testing::Test {
protected:
    // A file of that size that takes no room on the disk.
    QString sparse(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // resize() sets the length without writing any data, so where the file system knows holes
        // a 50 MB video costs next to nothing. The file closes at the end of this function, before
        // the path is used.
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    QStringList names(const QList<PickedMedia>& files) {
        QStringList shown;
        for (const PickedMedia& file : files) shown.append(QFileInfo(file.path).fileName());
        return shown;
    }
    QTemporaryDir dir;
};

// A binary megabyte, the unit the notes count in too: 11 * MB reads as "11.0 MB".
constexpr qint64 MB = 1'048'576;

}  // namespace

TEST_F(ComposerFiles, LimitsTableGivesTheFilesAddedAndTheNote) {
    struct Case {
        const char* name;
        QList<std::pair<QString, qint64>> already;  // picked before, name and size
        // A size below zero means that the path is picked but no file is made for it.
        QList<std::pair<QString, qint64>> picked;
        QStringList added;                          // all picked files afterwards
        // Empty when every file was taken, and also when the same file was merely picked twice.
        QString note;
    };
    const qint64 total = ComposerLimits::total;
    // Each limit is tried at its exact size, which is taken, and one byte above, which is refused.
    // The notes round to one decimal, so 10 MB and one byte still reads "10.0 MB", and 66,270,003
    // / 1,048,576 = 63.19999 reads "63.2 MB". In the total cases a 50 MB video leaves 9 MB: a
    // picture of 9 MB fits, and with one byte more it is refused for the total although it is
    // below the picture limit.
    const QList<Case> cases{
        {"picture at its limit", {}, {{"p.jpg", ComposerLimits::picture}}, {"p.jpg"}, ""},
        {"picture one byte over", {}, {{"p.jpg", ComposerLimits::picture + 1}}, {},
         "Not added: a picture of 10.0 MB (pictures can be at most 10.0 MB)."},
        {"video at its limit", {}, {{"v.mp4", ComposerLimits::video}}, {"v.mp4"}, ""},
        {"video one byte over", {}, {{"v.mp4", ComposerLimits::video + 1}}, {},
         "Not added: a video of 50.0 MB (videos can be at most 50.0 MB)."},
        {"a long video", {}, {{"v.mp4", 66'270'003}}, {},
         "Not added: a video of 63.2 MB (videos can be at most 50.0 MB)."},
        {"total at its limit", {{"a.mp4", 50 * MB}}, {{"b.jpg", total - 50 * MB}}, {"a.mp4", "b.jpg"}, ""},
        {"total one byte over", {{"a.mp4", 50 * MB}}, {{"b.jpg", total - 50 * MB + 1}}, {"a.mp4"},
         "Not added: 9.0 MB more would pass 59.0 MB in one post."},
        {"a document counts as a picture", {}, {{"d.pdf", 11 * MB}}, {},
         "Not added: a picture of 11.0 MB (pictures can be at most 10.0 MB)."},
        {"the same file twice, quietly once", {}, {{"p.jpg", 1}, {"p.jpg", 1}}, {"p.jpg"}, ""},
        {"a missing file", {}, {{"gone.jpg", -1}, {"p.jpg", 1}}, {"p.jpg"}, "Not added: one could not be read."},
        {"notes in order, each once", {},
         {{"big.mp4", 51 * MB}, {"gone.jpg", -1}, {"big2.mp4", 51 * MB}},
         {},
         "Not added: a video of 51.0 MB (videos can be at most 50.0 MB); one could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty directory under the same path, so no file of the case
        // before can be mistaken for one of its own.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QList<PickedMedia> before;
        // For files already there the test states size and kind itself, the kind by the .mp4
        // ending. New ones go in as bare paths, and addPickedFiles has to find out both.
        for (const auto& [name, size] : c.already) before.append({sparse(name, size), size, name.endsWith(".mp4")});
        QStringList paths;
        for (const auto& [name, size] : c.picked) paths.append(size < 0 ? dir.filePath(name) : sparse(name, size));
        const FilesAdded added = addPickedFiles(before, paths);
        EXPECT_EQ(names(added.files), c.added);
        EXPECT_EQ(added.note, c.note);
    }
}

TEST_F(ComposerFiles, TwelvePickedWhileNineAreThereAddsOneAndSaysTheLimitOnce) {
    QList<PickedMedia> nine;
    for (int i = 0; i < 9; ++i) nine.append({sparse(QStringLiteral("n%1.jpg").arg(i), 1), 1, false});
    QStringList twelve;
    // Twelve videos of 1 MB stay far below the limits for one video and for the whole post, so the
    // number of files alone can refuse them.
    for (int i = 0; i < 12; ++i) twelve.append(sparse(QStringLiteral("t%1.mp4").arg(i), MB));
    const FilesAdded added = addPickedFiles(nine, twelve);
    ASSERT_EQ(added.files.size(), 10);
    // Files are taken in the order picked: t0.mp4 gets the tenth place, and t1.mp4 to t11.mp4
    // share one note.
    EXPECT_EQ(added.files.last().path, twelve.first());
    EXPECT_TRUE(added.files.last().video);
    EXPECT_EQ(added.note, "Not added: at most 10 pictures and videos in one post.");
    // Nine pictures of one byte and a video of 1,048,576 bytes still round to 1.0 MB.
    EXPECT_EQ(pickedLine(added.files), "10 of 10 · 1.0 MB");
}

TEST_F(ComposerFiles, AddingTenFilesOpensNoneOfThem) {
    QStringList ten;
    // 40 * MB / 10 is 4 MB for each file and 40 MB for the ten, so no limit turns a file away.
    for (int i = 0; i < 10; ++i) ten.append(sparse(QStringLiteral("f%1.mp4").arg(i), 40 * MB / 10));
    // Non-blocking, since the result hoped for is no event at all: read() then returns -1 at once
    // instead of waiting for ever.
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // A watch on the directory also reports opens and reads of the files in it. It has to start
    // after sparse() has run, because making the files opens them too.
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(dir.path()).constData(), IN_OPEN | IN_ACCESS), 0);
    const FilesAdded added = addPickedFiles({}, ten);
    char events[4096];
    const ssize_t read = ::read(watcher, events, sizeof events);
    ::close(watcher);
    EXPECT_EQ(added.files.size(), 10);
    EXPECT_LE(read, 0) << "a picked file was opened";
}

TEST(ComposerLabels, HeadingHintAndPublishLabelForEachWayOfOpening) {
    using A = BroadcastAudience;
    struct Case {
        const char* name;
        ComposerCase shown;
        QString heading, hint, publish, icon;
    };
    // Post again goes before plain editing for both heading and button. The icon follows the
    // audience, so an edit for "me" keeps the lock beside "Save changes". A palette always changes
    // the hint, but the heading just for a new post.
    const QList<Case> cases{
        {"new post", {}, "Post to your Velto One friends", "What is happening?", "Post", "campaign"},
        {"only me", {.audience = A::me}, "Post to your Velto One friends", "What is happening?", "Keep it private", "lock"},
        {"palette", {.palette = true, .audience = A::anyone}, "Share a colour palette", "Say something about it (optional)",
         "Post", "campaign"},
        {"edit", {.editing = true, .audience = A::me}, "Edit your post", "What is happening?", "Save changes", "lock"},
        {"edit of a palette post", {.editing = true, .palette = true}, "Edit your post",
         "Say something about it (optional)", "Save changes", "campaign"},
        {"post again", {.editing = true, .repost = true}, "Post again from now", "What is happening?",
         "Post again from now", "campaign"},
        {"direct, nobody yet", {.direct = true}, "Post to your Velto One friends", "What is happening?", "Send", "send"},
        {"direct to three", {.direct = true, .people = 3}, "Post to your Velto One friends", "What is happening?",
         "Send to 3", "send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(composerHeading(c.shown), c.heading);
        EXPECT_EQ(composerBodyHint(c.shown), c.hint);
        EXPECT_EQ(publishLabel(c.shown), c.publish);
        EXPECT_EQ(publishIcon(c.shown), c.icon);
    }
    // While nobody is chosen the button asks, in words that fit the audience or a direct post.
    // From one person on it counts instead.
    EXPECT_EQ(peopleButtonLabel({.audience = A::selected}), "Choose who sees it");
    EXPECT_EQ(peopleButtonLabel({.audience = A::except}), "Choose who does not");
    EXPECT_EQ(peopleButtonLabel({.direct = true}), "Choose who gets it");
    EXPECT_EQ(peopleButtonLabel({.audience = A::selected, .people = 1}), "1 person chosen · Change");
    EXPECT_EQ(peopleButtonLabel({.audience = A::except, .people = 3}), "3 people chosen · Change");
}

TEST(ComposerLabels, TextLimitFollowsThePalettesWireLine) {
    EXPECT_EQ(composerTextLimit(std::nullopt), 2000);
    const ContactPalette ocean = ContactPalette::ocean();
    // The palette's wire line takes its own length and one character more from the 2000: a line of
    // 99 characters would leave 1900.
    EXPECT_EQ(composerTextLimit(ocean), 1999 - ocean.toWire().size());
    ContactPalette huge = ocean;
    // Adds colours until the wire line alone uses up the room. The loop relies on each colour
    // making the line longer. 1999 minus the size is then zero or less, and the limit has to stop
    // at 1.
    for (int i = 0; huge.toWire().size() < 1999; ++i)
        huge.colours.append({QStringLiteral("a long colour name %1").arg(i), ocean.colours[0].colour});
    EXPECT_EQ(composerTextLimit(huge), 1);
}

TEST(ComposerChanged, OnlyTheStartValuesCountAsUnchanged) {
    ComposerValues start{.title = "t", .text = "x", .keepOld = true, .people = {3, 4},
                         .place = BroadcastPlace{1, 2, QString("Here"), 10}};
    EXPECT_FALSE(composerChanged(start, start));
    struct Case {
        const char* name;
        std::function<void(ComposerValues&)> change;
    };
    // People compare by order, so {4, 3} differs from {3, 4}. A place compares by its parts:
    // losing the name or going from 10 km to 1 km is a change while the place itself is still
    // there.
    const QList<Case> cases{
        {"title", [](ComposerValues& v) { v.title = "u"; }},
        {"a picked file", [](ComposerValues& v) { v.picked = 1; }},
        {"old media taken out", [](ComposerValues& v) { v.keepOld = false; }},
        {"people in another order", [](ComposerValues& v) { v.people = {4, 3}; }},
        {"the place's name", [](ComposerValues& v) { v.place->place.reset(); }},
        {"the place's precision", [](ComposerValues& v) { v.place->locationKm = 1; }},
        {"no place", [](ComposerValues& v) { v.place.reset(); }},
        {"send as a message", [](ComposerValues& v) { v.direct = true; }},
        {"a palette", [](ComposerValues& v) { v.paletteWire = "BWPAL1 x"; }},
        {"Lasts touched with the value shown", [](ComposerValues& v) { v.lastsTouched = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one change alone has to be noticed.
        ComposerValues now = start;
        c.change(now);
        EXPECT_TRUE(composerChanged(start, now));
    }
}

TEST(ComposerWhoSees, LinesForAudiencesAndPlaces) {
    using A = BroadcastAudience;
    const BroadcastPlace place{1, 2, std::nullopt, 1};
    const QString strangers = "People you don't know may see it.";
    const QString where = "It shows where it is, to about 1 km.";
    struct Case {
        A audience;
        bool placed;
        // Flat pairs of icon and text, so two lines make four entries.
        QStringList lines;  // icon and text
    };
    // The first three audiences get no line even with a place. Where both lines show, the one
    // about strangers comes before the place.
    const QList<Case> cases{
        {A::me, true, {}},
        {A::selected, true, {}},
        {A::except, true, {}},
        {A::zavevid, false, {}},
        {A::zavevid, true, {"location_on", where}},
        {A::everyone, false, {"public", strangers}},
        {A::anyone, false, {"language", strangers}},
        {A::public_, true, {"travel_explore", strangers, "location_on", where}},
        {A::zavevid2, false, {"group", strangers}},
        {A::zavevid3, true, {"group", strangers, "location_on", where}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(broadcast_audience::wire(c.audience).toStdString());
        QStringList got;
        for (const WhoSeesLine& line : whoSeesLines(c.audience, c.placed ? std::optional(place) : std::nullopt))
            got << line.icon << line.text;
        EXPECT_EQ(got, c.lines);
    }
}
