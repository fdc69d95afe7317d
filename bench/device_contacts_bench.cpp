// The device contacts list with 5,000 and 20,000 contacts: one keystroke in its search to the
// next painted frame, with and without a header that counts the contacts it is given, against
// a plain substring scan of the same names in the same run. Goal: within one frame (16.7 ms);
// the run exits with 1 when a keystroke misses it.
// Run by hand: `build/bench/device_contacts_bench`.
#include "device/src/contacts_cache.h"
#include "device/src/raw_contact.h"
#include "device_contacts/src/ui/device_contacts_list.h"
#include "ratio_reporter.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "widget_bench.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

constexpr double kFrameMs = 16.7;

QList<RawContact> rawContacts(int count) {
    QList<RawContact> raw;
    raw.reserve(count);
    for (int i = 0; i < count; ++i)
        raw.append(RawContact{QStringLiteral("c%1").arg(i), QStringLiteral("Person %1 Surname%2").arg(i).arg(i % 97),
                              {QStringLiteral("+1 555 %1").arg(1000000 + i)}, std::nullopt, std::nullopt, 0});
    return raw;
}

// The keystrokes: each a word that narrows the list to about one in a hundred.
QString wordFor(int round) { return QStringLiteral("surname%1").arg(round % 97); }

ContactsCache& cacheOf(int count) {
    static std::map<int, std::unique_ptr<ContactsCache>> caches;
    auto& cache = caches[count];
    if (!cache) {
        cache = std::make_unique<ContactsCache>();
        cache->useContacts(rawContacts(count));
        waitForTask(cache->contacts());
    }
    return *cache;
}

void keystrokeToFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool header = state.range(1) != 0;
    TextController search;
    DeviceContactsListParts parts{.cache = &cacheOf(count), .search = &search, .sectionTitle = QStringLiteral("Phone contacts")};
    if (header)
        parts.header = [](const QList<ContactEntry>& shown, QWidget* parent) {
            return new QLabel(QString::number(shown.size()) + QStringLiteral(" contacts"), parent);
        };
    DeviceContactsList list(parts);
    list.resize(420, 900);
    list.show();
    while (list.isLoading()) QCoreApplication::processEvents();
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    list.render(&frame);
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        search.setText(wordFor(round++));
        list.render(&frame);
        state.SetIterationTime(started.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(keystrokeToFrame)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void plainScan(benchmark::State& state) {
    QStringList names;
    for (const RawContact& contact : rawContacts(int(state.range(0)))) names.append(contact.displayName);
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        const QString word = wordFor(round++);
        int found = 0;
        for (const QString& name : names) found += name.contains(word, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(started.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(plainScan)->Arg(5000)->Arg(20000)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt's runtime folder, made under the temporary folder, goes with the bench's own home.
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ms = [&](const std::string& name) {
        const auto found = reporter.nanoseconds.find(name);
        return found == reporter.nanoseconds.end() ? 0.0 : found->second / 1e6;
    };
    bool missed = false;
    for (const int count : {5000, 20000}) {
        const double floor = ms("plainScan/" + std::to_string(count) + "/iterations:50/manual_time");
        for (const int header : {0, 1}) {
            const double subject = ms("keystrokeToFrame/" + std::to_string(count) + "/" + std::to_string(header) +
                                      "/iterations:20/manual_time");
            const std::string what = std::to_string(count) + (header ? " contacts, counting header" : " contacts");
            printAgainstFloor(what.c_str(), "keystroke to frame", subject, "plain scan", floor, kFrameMs, "ms");
            // A figure that was not measured (a filtered run) misses nothing.
            if (subject > kFrameMs) {
                std::printf("  goal missed: %.2f ms is over one frame\n", subject);
                missed = true;
            }
        }
    }
    benchmark::Shutdown();
    return missed ? 1 : 0;
}
