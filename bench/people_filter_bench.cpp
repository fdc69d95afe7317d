// The people picker with 2,000 friends: one typed word filtering the picker's rows, and the
// same word filtering the picker page's list to its next painted frame, against a plain
// substring scan of the 2,000 names lowered beforehand and a plain filtered list view to its
// frame, in the same run. Run by hand: `build/bench/people_filter_bench`.
#include "bench_support.h"
#include "toolkit/src/text_controller.h"
#include "zavevid/src/ui/people_picker_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

constexpr int kFriends = 2000;

QList<PickRow> friendRows() {
    QList<PickRow> rows;
    for (int i = 1; i <= kFriends; ++i) {
        rows.append(PickRow::person(i, QStringLiteral("Friend number %1 Lastname%2").arg(i).arg(i % 97),
                                    QStringLiteral("T%1").arg(100000 + i)));
    }
    return rows;
}

QString wordFor(int round) { return QStringLiteral("lastname%1").arg(round % 97); }

IterationTimes filterSeconds;
IterationTimes frameSeconds;
IterationTimes plainSeconds;

void pickerFilter(benchmark::State& state) {
    PeoplePicker picker(friendRows());
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        picker.search().setText(wordFor(round++));
        benchmark::DoNotOptimize(picker.shown());
        state.SetIterationTime(filterSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(pickerFilter)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

void pageFilterToFrame(benchmark::State& state) {
    PickPageParts parts{QStringLiteral("Pick"), QStringLiteral("Done")};
    PeoplePickerPage page(new PeoplePicker(friendRows()), parts);
    page.resize(420, 900);
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        page.picker().search().setText(wordFor(round++));
        page.render(&frame);
        state.SetIterationTime(frameSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(pageFilterToFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The filter's floor: the names and pins lowered once beforehand, as any list that filters on
// each keystroke keeps them, then one case-sensitive substring scan that keeps the matching rows.
// (A case-blind scan of the names as they stand is slower than the picker: it folds case on
// every comparison.)
void plainScan(benchmark::State& state) {
    std::vector<QString> lowered;
    for (const PickRow& row : friendRows())
        lowered.push_back(row.name.toLower() + QLatin1Char('\n') + row.pin.value_or(QString()).toLower());
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        const QString word = wordFor(round++).toLower();
        std::vector<int> found;
        for (int i = 0; i < int(lowered.size()); ++i)
            if (lowered[size_t(i)].contains(word)) found.push_back(i);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(plainSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainScan)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

// The page's floor: the same names in a plain list view of one-height rows, filtered by Qt's own
// proxy and painted, the cheapest way Qt has to filter a list to its frame.
IterationTimes plainListSeconds;

void plainListFilterToFrame(benchmark::State& state) {
    QStringList names;
    for (const PickRow& row : friendRows()) names.append(row.name);
    QStringListModel model(names);
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&model);
    filtered.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&filtered);
    view.resize(420, 900);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        filtered.setFilterFixedString(wordFor(round++));
        view.render(&frame);
        state.SetIterationTime(plainListSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainListFilterToFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d friends, one typed word:\n", kFriends);
    printRatio("picker filter", filterSeconds.mean(), "a plain scan of the names lowered beforehand", plainSeconds.mean());
    printRatio("page to its frame", frameSeconds.mean(), "a plain list view filtered to its frame", plainListSeconds.mean());
    return 0;
}
