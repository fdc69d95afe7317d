// What a picked file is called and what kind it counts as, and what the size rule makes of a pick.
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/picked_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks how a pick gets its name, kind and size, and what checkSizes then decides, without any
// real file on disk. The rule sorts a pick into files to keep, at most one file to send directly,
// and an optional message about what was left out. Its second argument says whether the chat is
// one-to-one, which matters only for a single file that is too big.
TEST(PickedFile, TheNameIsTheLastPartOfThePathWhicheverSeparatorItUses) {
    const std::vector<std::pair<QString, QString>> cases{
        {"/home/ann/Pictures/beach.jpg", "beach.jpg"},
        {"C:\\Users\\ann\\Documents\\report.pdf", "report.pdf"},
        {"C:/Users/ann\\mixed/notes.txt", "notes.txt"},
        {"plain.png", "plain.png"},
        {"C:\\Users\\ann\\", "file"},
        {"/home/ann/", "file"},
        {"", "file"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(PickedFile::nameOf(path), name) << path.toStdString();
}

TEST(PickedFile, KindComesFromTheMediaTypeOrTheNamesExtension) {
    struct Case {
        QString name;
        std::optional<QString> mime;
        bool video;
        bool image;
    };
    // A media type wins over the name, so notes.txt sent as image/png is an image. Without one the
    // extension decides in either case of letters, and a file called just "mkv" has no extension
    // to go by.
    for (const Case& c : std::vector<Case>{{"clip.MKV", std::nullopt, true, false},
                                           {"scan.HEIC", std::nullopt, false, true},
                                           {"notes.txt", QStringLiteral("image/png"), false, true},
                                           {"movie", QStringLiteral("video/mp4"), true, false},
                                           {"mkv", std::nullopt, false, false},
                                           {"report.pdf", std::nullopt, false, false}}) {
        PickedFile file;
        file.name = c.name;
        file.mime = c.mime;
        EXPECT_EQ(file.isVideo(), c.video) << c.name.toStdString();
        EXPECT_EQ(file.isImage(), c.image) << c.name.toStdString();
    }
}

TEST(PickedFile, AFileWhoseLengthCannotBeReadIsStillPickedWithSizeZero) {
    // The path does not exist, so its length cannot be read; the name still comes from the path.
    const PickedFile missing = PickedFile::of(QStringLiteral("/nowhere/at/all/gone.bin"));
    EXPECT_EQ(missing.name, "gone.bin");
    EXPECT_EQ(missing.size, 0);
    EXPECT_TRUE(checkSizes({missing}, false).kept.size() == 1) << "it never counts as over 50 MB";
}

TEST(PickedFile, AReceivedNameIsReducedToAPlainFileName) {
    EXPECT_EQ(PickedFile::received("x", "../../etc/passwd", "text/plain").name, "passwd");
    EXPECT_EQ(PickedFile::received("x", "..", "").name, "file");
    // An empty media type is stored as none, which leaves the kind to the extension.
    EXPECT_FALSE(PickedFile::received("x", "a.bin", "").mime.has_value());
}

TEST(PickedFile, AnEditedPictureGoesAsJpeg) {
    EXPECT_EQ(editedPictureName("IMG_1.png"), "IMG_1.jpg");
    EXPECT_EQ(editedPictureName("photo"), "photo.jpg");
    // Only the last extension is replaced; "a.b" stays whole.
    EXPECT_EQ(editedPictureName("a.b.webp"), "a.b.jpg");
}

PickedFile sized(const QString& name, qint64 size) {
    PickedFile file;
    file.name = name;
    file.size = size;
    return file;
}

TEST(SizeRule, OneTooBigFileIsLeftOutWithItsNameAndSizeUnlessItCanGoDirectly) {
    // 62,914,560 divided by 1,048,576 is exactly 60, hence "60.0 MB" in the message.
    const PickedFile big = sized("film.mov", 62'914'560);
    const SizeCheck inGroup = checkSizes({big}, false);
    EXPECT_FALSE(inGroup.beam);
    EXPECT_TRUE(inGroup.kept.empty());
    EXPECT_EQ(inGroup.message.value_or(""),
              "\"film.mov\" (60.0 MB) is over 50 MB, too big for a chat. In a one-to-one chat it can go directly.");

    const SizeCheck withFriend = checkSizes({big}, true);
    ASSERT_TRUE(withFriend.beam);
    EXPECT_EQ(withFriend.beam->name, "film.mov");
    EXPECT_FALSE(withFriend.message);

    // The limit itself is still allowed; the next test shows that one byte more is not.
    const SizeCheck atLimit = checkSizes({sized("exact.bin", chatFileLimit)}, true);
    EXPECT_FALSE(atLimit.beam);
    EXPECT_FALSE(atLimit.message);
    EXPECT_EQ(atLimit.kept.size(), 1u);
}

TEST(SizeRule, SeveralFilesLoseTheTooBigOnesEvenWithAFriend) {
    // Sending directly needs a pick of exactly one file. Here two of three are over, so both are
    // dropped, although the chat is one-to-one, and b.jpg stays.
    const SizeCheck check = checkSizes(
        {sized("a.mov", chatFileLimit + 1), sized("b.jpg", 1000), sized("c.mov", 70'000'000)}, true);
    EXPECT_FALSE(check.beam);
    EXPECT_EQ(check.message.value_or(""),
              "2 of them are over 50 MB, too big for a chat. They were left out. Send one alone to one person to send "
              "it directly.");
    ASSERT_EQ(check.kept.size(), 1u);
    EXPECT_EQ(check.kept.front().name, "b.jpg");
}

}  // namespace
}  // namespace velto
