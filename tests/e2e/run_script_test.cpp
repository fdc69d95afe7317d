// scripts/run's local service: started and stopped by scripts/local_service.
#include "process_wait.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace velto {
namespace {

// The status of "HEAD /robots.txt", or 0 when nothing answered.
int headRobots(const QString& baseUrl) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.head(QNetworkRequest(QUrl(baseUrl + "/robots.txt")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait runs the event loop the request needs; it is skipped if the reply has already
    // finished, as no further signal would come.
    if (!reply->isFinished()) finished.wait(int(kProcessWait.count()));
    // Without an HTTP response the attribute is an invalid QVariant, and toInt() makes it 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

TEST(RunScript, LocalServiceStartsAnsweringAndStops) {
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELTO_TEST_SERVICE", VELTO_TEST_SERVICE);
    // A service address set in the caller's environment must not reach the script.
    environment.remove("VELTO_SERVICE_URL");
    script.setProcessEnvironment(environment);
    // Only standard error is forwarded, so standard output stays readable for the address line.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start("bash", {QString(VELTO_SOURCE_DIR) + "/scripts/local_service"});
    ASSERT_TRUE(runProcessUntil(script, [&] { return script.canReadLine(); }, kProcessWait));
    const QString baseUrl = QString::fromUtf8(script.readLine()).trimmed();
    ASSERT_TRUE(baseUrl.startsWith("http://127.0.0.1:")) << baseUrl.toStdString();

    EXPECT_EQ(headRobots(baseUrl), 200);

    // End of input is the script's cue to stop; the test sends it no signal.
    script.closeWriteChannel();
    ASSERT_TRUE(runProcessUntil(
        script, [&] { return script.state() == QProcess::NotRunning; }, kProcessWait));
    EXPECT_EQ(script.exitCode(), 0);
    // The exit code speaks only for the script, so the address is tried again to see that the
    // service is gone.
    EXPECT_EQ(headRobots(baseUrl), 0);
}

}  // namespace
}  // namespace velto
