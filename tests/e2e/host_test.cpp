// The host program: its start-up values, and starting the app offscreen.
#include "process_wait.h"
#include "start_up.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(HostStartUp, ScalesTheWindowForTheScreenCuttingTowardZero) {
    using startup::WindowRect;
    // 96 is the base at which the rectangle stays 10, 10, 1280, 720. At 144 each value grows by
    // 144/96 = 1.5, so 10 becomes 15 and 1280 becomes 1920.
    EXPECT_EQ(startup::scaledWindowRect(96), (WindowRect{10, 10, 1280, 720}));
    EXPECT_EQ(startup::scaledWindowRect(144), (WindowRect{15, 15, 1920, 1080}));
    // The case that shows the cutting: 10 * 120 / 96 is 12.5 and must give 12, while 1280 and 720
    // scale to whole numbers.
    EXPECT_EQ(startup::scaledWindowRect(120), (WindowRect{12, 12, 1600, 900}));
    // Zero must give the same rectangle as 96, not an empty window.
    EXPECT_EQ(startup::scaledWindowRect(0), (WindowRect{10, 10, 1280, 720}));
}

TEST(HostStartUp, PassesTheArgumentsAfterTheProgramName) {
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(startup::entryArguments(Arguments{"velto_rorid_zavevid", "--x", "y"}), Arguments({"--x", "y"}));
    // With no program name to skip, the result must be empty too.
    EXPECT_EQ(startup::entryArguments(Arguments{}), Arguments{});
}

// The exit code stays empty when the program had to be stopped or crashed, so comparing it with 0
// or 1 fails in those cases as well.
struct HostRun {
    std::optional<int> exitCode;
    QByteArray errors;
};

HostRun runHost(const QString& program, const std::map<QString, QString>& settings = {}) {
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELTO_QUIT_AFTER_FIRST_FRAME", "1");
    // Inserted last, so a test's setting replaces an inherited or default one of the same name.
    for (const auto& [name, value] : settings) environment.insert(name, value);
    host.setProcessEnvironment(environment);
    host.start(program, {"--from-test"});
    const bool ended = runProcessUntil(
        host, [&] { return host.state() == QProcess::NotRunning; }, kProcessWait);
    // A host that outlives the wait is stopped before its errors are read, and the test still gets
    // them to print.
    if (!ended) stopProcess(host);
    HostRun run{std::nullopt, host.readAllStandardError()};
    // QProcess gives a meaningful exit code after a normal exit; after a crash it does not.
    if (ended && host.exitStatus() == QProcess::NormalExit) run.exitCode = host.exitCode();
    return run;
}

TEST(Host, StartsTheAppOffscreenAndQuitsAfterTheFirstFrame) {
    const HostRun run = runHost(VELTO_HOST_PROGRAM);
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
}

// The shell bench times the program to this line and then reads its memory, so the program
// must still be running once it has said it.
TEST(Host, SaysItsFirstFrameAndRunsOn) {
    // Started by hand because runHost asks the host to quit after its first frame and waits for
    // its end.
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELTO_SAY_FIRST_FRAME", "1");
    host.setProcessEnvironment(environment);
    host.start(VELTO_HOST_PROGRAM, {"--from-test"});
    QByteArray said;
    runProcessUntil(
        host,
        [&] {
            // Each read empties the buffer and the line may come in pieces, so the output is
            // gathered across calls.
            said += host.readAllStandardOutput();
            // An early exit also ends the wait, so a failed start does not use up the whole time
            // limit.
            return said.contains("first frame\n") || host.state() == QProcess::NotRunning;
        },
        kProcessWait);
    EXPECT_TRUE(said.contains("first frame\n")) << host.readAllStandardError().constData();
    EXPECT_EQ(host.state(), QProcess::Running);
    stopProcess(host);
}

TEST(Host, ExitsWithAReasonWhenTheLibraryIsMissing) {
    QTemporaryDir folder;
    // The copy sits alone in a fresh folder, with no data/libapp.so beside it.
    const QString lonely = QDir(folder.path()).filePath("velto_rorid_zavevid");
    ASSERT_TRUE(QFile::copy(VELTO_HOST_PROGRAM, lonely));
    const HostRun run = runHost(lonely);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors.constData(), ::testing::HasSubstr("cannot load the application library"));
}

// The library and the libraries it needs take as long to load as the application and its window
// take to make, much of which is waiting for the display: the host loads it meanwhile.
TEST(Host, LoadsTheLibraryWhileItMakesTheApplication) {
    QTemporaryDir folder;
    const QDir place(folder.path());
    const QString host = place.filePath("velto_rorid_zavevid");
    ASSERT_TRUE(QFile::copy(VELTO_HOST_PROGRAM, host));
    ASSERT_TRUE(place.mkdir("data"));
    // The probe takes the application library's place beside the copied host and reports through
    // the file named in VELTO_PROBE_REPORT.
    ASSERT_TRUE(QFile::copy(VELTO_APP_LIBRARY_PROBE, place.filePath("data/libapp.so")));
    const QString report = place.filePath("report");

    const HostRun run = runHost(host, {{"VELTO_PROBE_REPORT", report}});

    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    QFile said(report);
    // runHost has returned, so the host is no longer writing; a probe that never reported fails
    // here.
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    EXPECT_EQ(said.readAll().toStdString(), "loaded on another thread");
}

}  // namespace
}  // namespace velto
