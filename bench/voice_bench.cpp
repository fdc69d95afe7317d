// The voice auto-responder under a burst: 20 lines at once to a fake chat engine, the stand-in
// voice service taking 1 s (real time) per say. Every notice goes out before the first answer,
// the answers go in order, and the whole run is reported against 20 says one after the other
// (goal: at most 1.1 times). Run by hand: `build/bench/voice_bench`.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "parody_voice/src/parody_voice.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"
#include "voice_stand_in.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace velto;

namespace {

constexpr int kLines = 20;
constexpr int kSayMs = 1000;

double runSeconds = 0;
bool inOrder = false;
bool noticesFirst = false;

void burst(benchmark::State& state) {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    service.start();
    VeltoAccount account(prefs, secure,
                         std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
    waitForTask(account.load());
    const qint64 me = waitForTask(account.signUp("vox@example.com", "Vox", "pw-vox", "", "vox")).userId;
    VoiceStandIn voice(VoiceStandIn::Voice::tone);
    if (!voice.start()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    voice.faults.sayDelayMs = kSayMs;

    std::vector<ParodyVoice::Listener> listeners;
    QStringList sent;  // "notice u<id>" and "note u<id>", in order
    ParodyVoice::Parts parts;
    parts.chat.listeners = &listeners;
    parts.chat.sendNow = [&sent](QString key, QString) -> QCoro::Task<std::optional<QString>> {
        sent.append("notice " + key);
        co_return QStringLiteral("line");
    };
    parts.chat.sendVoiceNote = [&sent](QString key, QByteArray, QString, qint64, QString, QString) -> QCoro::Task<qint64> {
        sent.append("note " + key);
        co_return 1;
    };
    parts.launch = [](const QString&, const QString&) {};
    ParodyVoiceSettings settings = ParodyVoiceSettings::builtIn();
    settings.accountId = me;
    settings.api = QUrl(voice.address());
    settings.folder = dir.filePath("parody_voice");
    ParodyVoice addOn(settings, account, parts);
    addOn.start();

    for (auto _ : state) {
        sent.clear();
        QElapsedTimer started;
        started.start();
        for (int i = 1; i <= kLines; ++i) {
            ServerMessage message;
            message.id = i;
            message.fromUserId = 1000 + i;
            message.body = QStringLiteral("line %1").arg(i);
            for (const auto& listener : listeners) listener(QStringLiteral("u%1").arg(1000 + i), message);
        }
        while (sent.count() < 2 * kLines && started.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(runSeconds);
    }
    QStringList notes;
    int firstNote = -1;
    for (int i = 0; i < sent.size(); ++i) {
        if (!sent[i].startsWith("note ")) continue;
        if (firstNote < 0) firstNote = i;
        notes.append(sent[i].mid(5));
    }
    noticesFirst = firstNote == kLines;
    QStringList expected;
    for (int i = 1; i <= kLines; ++i) expected.append(QStringLiteral("u%1").arg(1000 + i));
    inOrder = notes == expected;
}
BENCHMARK(burst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // The services keep their files in a home of their own, never the member's.
    QTemporaryDir home;
    qputenv("VELTO_HOME", home.path().toUtf8());
    qputenv("VELTO_TEST", "1");
    return runWidgetBenchmarks(argc, argv, [] {
        const double floor = kLines * kSayMs / 1000.0;
        printAgainstFloor("20 lines at once", "run", runSeconds, "20 says", floor, floor * 1.1, "s");
        std::printf("notices before the first answer: %s; answers in order: %s\n", noticesFirst ? "yes" : "no",
                    inOrder ? "yes" : "no");
        return noticesFirst && inOrder && runSeconds <= floor * 1.1;
    });
}
