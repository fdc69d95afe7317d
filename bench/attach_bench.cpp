// Measures one 50 MB attachment sent at once through the attach flow and the chat engine to the
// local test service program, against a bare HTTP POST of the same bytes to the same service
// (the floor); prints the ratio, the send's peak resident memory against the file's size, and
// how often the upload banner was drawn during the send. The service runs as a program of its
// own, so that what it holds of the upload is not counted as the sender's memory. Run by hand:
// `build/bench/attach_bench`.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "service_process.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/tasks.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cstdio>

using namespace velto;

namespace {

constexpr qint64 fileBytes = chatFileLimit;

class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

// The most memory the process has held so far, in bytes.
qint64 peakResident() { return processStatusKilobytes("VmHWM") * 1024; }

// Counts the paints of the banner while it is up.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

double sendMs = 0, postMs = 0, memoryRatio = 0;
int bannerPaints = 0;

// A member signed up on the service program: their user id, device number and token.
DeviceAccount signedUp(const ServiceProcess& service, const QString& handle) {
    ApiClient api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(30));
    const Json answer = waitForTask(api.post(QStringLiteral("/api/device/register"),
                                             Json{{"androidId", ("bench-" + handle).toStdString()},
                                                  {"password", "pw-bench"},
                                                  {"publicHandle", handle.toStdString()}}));
    return DeviceAccount{answer.value("userId", qint64(0)), answer.value("deviceId", qint64(0)),
                         QString::fromStdString(answer.value("deviceToken", std::string())), QString()};
}

void attachmentAgainstBarePost(benchmark::State& state) {
    QTemporaryDir folder;
    ServiceProcess service(VELTO_TEST_SERVICE);
    if (!service.start()) {
        state.SkipWithError("the test service program did not start");
        return;
    }
    const DeviceAccount robin = signedUp(service, QStringLiteral("robin"));
    const DeviceAccount friendOf = signedUp(service, QStringLiteral("ash"));
    PlainKeys keys;
    VeltoChat::Setup setup;
    setup.account = [robin] { return std::optional<DeviceAccount>(robin); };
    setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(120));
    setup.keys = &keys;
    VeltoChat chat(std::move(setup));
    chat.conversationWith(friendOf.userId);
    Navigator root;
    Navigator::setRoot(&root);
    root.resize(420, 760);
    root.open(PageRoute::of([] { return new QWidget; }));
    root.show();

    const QString path = QDir(folder.path()).filePath(QStringLiteral("big.bin"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i) block[i] = char(i * 31 % 251);
        for (qint64 written = 0; written < fileBytes; written += block.size()) file.write(block);
    }
    ChatHandle handle = ChatHandle::outsideChat(QStringLiteral("u%1").arg(friendOf.userId), &root);
    handle.chat = &chat;
    PaintCounter counter;
    QObject::connect(&Uploads::instance(), &Listenable::changed, &counter, [&counter] {
        if (QWidget* banner = Uploads::instance().bannerWidget()) banner->installEventFilter(&counter);
    });

    for (auto _ : state) {
        const qint64 before = peakResident();
        QElapsedTimer took;
        took.start();
        const std::optional<ChatLine> sent = waitForTask(sendFileNow(&root, handle, path, QStringLiteral("big.bin")));
        sendMs = took.nsecsElapsed() / 1e6;
        if (!sent) state.SkipWithError("the attachment was not sent");
        memoryRatio = double(peakResident() - before) / double(fileBytes);
        bannerPaints = counter.paints;

        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(service.baseUrl() + QStringLiteral("/api/test/upload")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        took.restart();
        QNetworkReply* reply = manager.post(request, bytes);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        postMs = took.nsecsElapsed() / 1e6;
        reply->deleteLater();
        state.SetIterationTime(sendMs / 1000);
    }
}
BENCHMARK(attachmentAgainstBarePost)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\none attachment of %lld bytes\n", static_cast<long long>(fileBytes));
        printRatio("the attach flow and engine", sendMs / 1000, "a bare POST of the same bytes", postMs / 1000);
        std::printf("peak resident memory grew by %.2f times the file's size during the send\n", memoryRatio);
        std::printf("the upload banner was drawn %d times during the send\n", bannerPaints);
    });
}
