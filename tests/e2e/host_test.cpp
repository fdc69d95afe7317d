// The host program: its start-up values, and starting the app offscreen.
#include "process_wait.h"
#include "start_up.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(HostStartUp, ScalesTheWindowForTheScreen) {
    EXPECT_EQ(startup::scaledWindowRect(96), QRect(10, 10, 1280, 720));
    EXPECT_EQ(startup::scaledWindowRect(144), QRect(15, 15, 1920, 1080));
    EXPECT_EQ(startup::scaledWindowRect(120), QRect(13, 13, 1600, 900));
    EXPECT_EQ(startup::entryArguments({"velto_rorid_zavevid", "--x", "y"}), QStringList({"--x", "y"}));
}

struct HostRun {
    std::optional<int> exitCode;
    QByteArray errors;
};

HostRun runHost(const QString& program) {
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELTO_QUIT_AFTER_FIRST_FRAME", "1");
    host.setProcessEnvironment(environment);
    host.start(program, {"--from-test"});
    const bool ended = runProcessUntil(
        host, [&] { return host.state() == QProcess::NotRunning; }, kProcessWait);
    if (!ended) stopProcess(host);
    HostRun run{std::nullopt, host.readAllStandardError()};
    if (ended && host.exitStatus() == QProcess::NormalExit) run.exitCode = host.exitCode();
    return run;
}

TEST(Host, StartsTheAppOffscreenAndQuitsAfterTheFirstFrame) {
    const HostRun run = runHost(VELTO_HOST_PROGRAM);
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
}

TEST(Host, ExitsWithAReasonWhenTheLibraryIsMissing) {
    QTemporaryDir folder;
    const QString lonely = QDir(folder.path()).filePath("velto_rorid_zavevid");
    ASSERT_TRUE(QFile::copy(VELTO_HOST_PROGRAM, lonely));
    const HostRun run = runHost(lonely);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors.constData(), testing::HasSubstr("cannot load the application library"));
}

}  // namespace
}  // namespace velto
