#include "platform/src/app_folders.h"
#include "platform/src/secure_store.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace velto;

using testing_support::EnvOverride;
using testing_support::PrivateTemporary;

TEST(AppFolders, AnInstanceWithAHomeOfItsOwnKeepsItsSecretsApart) {
    {
        EnvOverride none("VELTO_HOME", QString());
        EXPECT_EQ(keychainServiceName(), "Velto One");
    }
    QTemporaryDir first, second;
    QString firstName, secondName;
    {
        EnvOverride home("VELTO_HOME", first.path());
        firstName = keychainServiceName();
    }
    {
        EnvOverride home("VELTO_HOME", second.path());
        secondName = keychainServiceName();
    }
    EXPECT_NE(firstName, secondName);
    EXPECT_TRUE(firstName.contains(QDir(first.path()).absolutePath()));
}

TEST(AppFolders, HomeOverrideHoldsBothFoldersAndCreatesThem) {
    QTemporaryDir home;
    EnvOverride override("VELTO_HOME", home.path());
    const QString support = QDir(home.path()).filePath("support");
    const QString temporary = QDir(home.path()).filePath("tmp");
    ASSERT_FALSE(QFileInfo::exists(support));

    EXPECT_EQ(AppFolders::support(), support);
    EXPECT_EQ(AppFolders::temporary(), temporary);
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_TRUE(QFileInfo(temporary).isDir());
}

// The support folder holds the member's chats: it is made open to this user only, and an open
// one of this user's is closed with everything in it kept.
TEST(AppFolders, TheSupportFolderIsOpenToItsOwnerOnly) {
    QTemporaryDir home;
    EnvOverride override("VELTO_HOME", home.path());
    const QString support = AppFolders::support();
    ASSERT_EQ(support, QDir(home.path()).filePath("support"));
    EXPECT_EQ(testing_support::modeOf(support), testing_support::ownerOnlyMode);

    ASSERT_TRUE(QFile::setPermissions(support, QFileDevice::Permissions(0x7755)));
    QFile kept(support + "/velto_chat.json");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("chats");
    kept.close();
    ASSERT_NE(testing_support::modeOf(support), testing_support::ownerOnlyMode);
    EXPECT_EQ(AppFolders::support(), support);
    EXPECT_EQ(testing_support::modeOf(support), testing_support::ownerOnlyMode);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "chats");
}

TEST(AppFolders, WithoutOverrideUsesTheStandardPlaces) {
    // The standard places are moved into a scratch folder so the test creates nothing real.
    QTemporaryDir places;
    EnvOverride data("XDG_DATA_HOME", QDir(places.path()).filePath("data"));
    EnvOverride temp("TMPDIR", places.path());
    EnvOverride cache("XDG_CACHE_HOME", QDir(places.path()).filePath("cache"));
    EnvOverride home("VELTO_HOME", QString());
    const QString support = AppFolders::support();
    const QString temporary = AppFolders::temporary();

    EXPECT_TRUE(support.startsWith(QDir(places.path()).filePath("data")));
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(testing_support::modeOf(support), testing_support::ownerOnlyMode);
    EXPECT_EQ(support, QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath());
    EXPECT_EQ(temporary, QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("tmp"));
}

TEST(AppFolders, ScratchGoesToAPrivateFolderOutsideTheSharedOne) {
    PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    const QString temporary = AppFolders::temporary();
    EXPECT_TRUE(temporary.startsWith(places.cacheFolder() + "/"));
    EXPECT_EQ(testing_support::modeOf(temporary), testing_support::ownerOnlyMode);
    EXPECT_TRUE(places.systemEntries().isEmpty());

    const QString child = AppFolders::temporaryChild("camera");
    EXPECT_EQ(child, temporary + "/camera");
    EXPECT_EQ(testing_support::modeOf(child), testing_support::ownerOnlyMode);
}

TEST(AppFolders, APlantedLinkOrAnOpenFolderIsReplacedByAPrivateOne) {
    PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    const QString path = AppFolders::temporary();
    const QString elsewhere = QDir(places.systemFolder()).filePath("planted");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile planted(elsewhere + "/keep.txt");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();

    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const std::vector<Case> cases{
        {"link to another folder", [&] { ASSERT_TRUE(QFile::link(elsewhere, path)); }},
        {"folder open to others", [&] {
             ASSERT_TRUE(QDir().mkdir(path));
             QFile(path + "/planted").open(QIODevice::WriteOnly);
             QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
         }},
        {"plain file", [&] { QFile(path).open(QIODevice::WriteOnly); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFileInfo before(path);
        if (before.isSymLink() || before.isFile()) QFile::remove(path);
        else QDir(path).removeRecursively();
        c.plant();
        EXPECT_EQ(AppFolders::temporary(), path);
        const QFileInfo made(path);
        EXPECT_FALSE(made.isSymLink());
        EXPECT_TRUE(made.isDir());
        EXPECT_EQ(testing_support::modeOf(path), testing_support::ownerOnlyMode);
        EXPECT_TRUE(QDir(path).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "/keep.txt"));  // what a link pointed at is left alone
    }
}

TEST(AppFolders, ANewFileIsNeverMadeThroughALink) {
    PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    const QString target = QDir(places.systemFolder()).filePath("member.txt");
    QFile member(target);
    ASSERT_TRUE(member.open(QIODevice::WriteOnly));
    member.write("mine");
    member.close();
    const QString name = AppFolders::temporary() + "/result.mp4";
    ASSERT_TRUE(QFile::link(target, name));

    EXPECT_FALSE(AppFolders::createNewFile(name));
    ASSERT_TRUE(member.open(QIODevice::ReadOnly));
    EXPECT_EQ(member.readAll(), "mine");
    EXPECT_TRUE(AppFolders::createNewFile(AppFolders::temporary() + "/other.mp4"));
}

TEST(AppFolders, UnusableHomeGivesNoFolder) {
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EnvOverride home("VELTO_HOME", blocker);
    DebugLineCapture lines;
    EXPECT_TRUE(AppFolders::support().isEmpty());
    EXPECT_EQ(lines.lines().size(), 1);
}
