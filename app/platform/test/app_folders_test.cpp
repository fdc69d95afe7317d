#include "platform/src/app_folders.h"
#include "platform/src/secure_store.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class EnvOverride {
public:
    EnvOverride(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value.toUtf8());
    }
    ~EnvOverride() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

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

TEST(AppFolders, WithoutOverrideUsesTheStandardPlaces) {
    // The standard places are moved into a scratch folder so the test creates nothing real.
    QTemporaryDir places;
    EnvOverride data("XDG_DATA_HOME", QDir(places.path()).filePath("data"));
    EnvOverride temp("TMPDIR", places.path());
    EnvOverride home("VELTO_HOME", QString());
    const QString support = AppFolders::support();
    const QString temporary = AppFolders::temporary();

    EXPECT_TRUE(support.startsWith(QDir(places.path()).filePath("data")));
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(support, QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath());
    EXPECT_EQ(temporary, QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath());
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
