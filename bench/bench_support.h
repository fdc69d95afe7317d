#pragma once
// What every bench shares, so that each times, keeps out of the member's folders, reaches the
// service and prints its figures the same way:
// - BenchHome: a home of its own for the process (made first in main), removed at its end;
// - LocalService: the local test service on 127.0.0.1, with the service address pointed at it;
// - timeRuns: a work's time after warm-up runs, as mean, min and max over the timed runs;
//   IterationTimes the same for a Google Benchmark loop that times its own iterations;
// - RatioReporter: the Google Benchmark runs' times per iteration, by name;
// - printRatio: "ratio of our time to <floor>: N", the one line every ratio is printed as;
// - runWidgetBenchmarks and the plain list floors (a Qt list view, and the plainest view of rows
//   of one height), for the benches of pages and widgets.
#include "test_service.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/app_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// Benches leave nothing behind: a BenchHome gives the process a home of its own (its data,
// cache, config and state folders, and the temporary folder, so that a temporary folder a bench
// keeps to its end goes too) for as long as it lives, then removes it. Make it first in main,
// before anything asks where those folders are.
class BenchHome {
public:
    BenchHome() {
        const QString home = dir_.path();
        qputenv("HOME", home.toUtf8());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            qputenv(name, QDir(home).filePath(QString::fromLatin1(name)).toUtf8());
        const QString temporary = QDir(home).filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        qputenv("TMPDIR", temporary.toUtf8());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_{QDir(QDir::tempPath()).filePath(QStringLiteral("velto-bench-XXXXXX"))};
};

// Benches never reach the built-in service: a LocalService starts a local test service and
// points the service address at it for as long as it lives. Make it after the application.
class LocalService {
public:
    LocalService() {
        service_.start();
        qputenv("VELTO_SERVICE_URL", service_.baseUrl().toUtf8());
    }
    ~LocalService() { qunsetenv("VELTO_SERVICE_URL"); }
    velto::TestService& service() { return service_; }

private:
    velto::TestService service_;
};

// The times of a bench's iterations, for the figures it prints at its end: their mean, never
// the last iteration's alone, with the fastest and the slowest.
class IterationTimes {
public:
    // Keeps one iteration's time and hands it back, for SetIterationTime.
    double add(double seconds) {
        total_ += seconds;
        ++count_;
        min_ = std::min(min_, seconds);
        max_ = std::max(max_, seconds);
        return seconds;
    }
    double mean() const { return count_ > 0 ? total_ / count_ : 0; }
    double min() const { return count_ > 0 ? min_ : 0; }
    double max() const { return count_ > 0 ? max_ : 0; }
    int count() const { return count_; }

private:
    double total_ = 0;
    double min_ = std::numeric_limits<double>::max();
    double max_ = 0;
    int count_ = 0;
};

namespace velto {

// A work's time in seconds over its timed runs.
struct RunTimes {
    double mean = 0;
    double min = 0;
    double max = 0;
};

// Runs `work` `warmUps` times untimed (caches, first allocations, lazy set-up), then `runs`
// times timed one by one.
template <typename Work>
RunTimes timeRuns(int warmUps, int runs, Work work) {
    for (int i = 0; i < warmUps; ++i) work();
    IterationTimes times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer took;
        took.start();
        work();
        times.add(took.nsecsElapsed() / 1e9);
    }
    return {times.mean(), times.min(), times.max()};
}

// The mean seconds of one pass of a Google Benchmark loop over `step`, all passes timed together
// (the loop's own first passes are its warm-up).
template <typename Step>
double meanPassSeconds(benchmark::State& state, Step step) {
    QElapsedTimer took;
    took.start();
    qint64 passes = 0;
    for (auto _ : state) {
        step();
        ++passes;
    }
    return took.nsecsElapsed() / 1e9 / double(std::max<qint64>(passes, 1));
}

}  // namespace velto

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Time per iteration in nanoseconds by benchmark name: wall time for runs measured in real
    // time ("…/real_time") or by hand ("…/manual_time"), CPU time otherwise.
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string name = run.benchmark_name();
            const bool wall = name.ends_with("/real_time") || name.ends_with("/manual_time");
            nanoseconds[name] = (wall ? run.real_accumulated_time : run.cpu_accumulated_time) * 1e9 / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// How many times `floor` the `value` is, with a floor of 0 read as a nanosecond.
inline double ratio(double value, double floor) { return value / std::max(floor, 1e-9); }

namespace velto {

// The line every bench prints a ratio with, after the two times it is of (in seconds).
inline void printRatio(const std::string& ours, double oursSeconds, const std::string& floor, double floorSeconds) {
    std::printf("%s: %.3f ms; %s: %.3f ms\nratio of our time to %s: %.2f\n", ours.c_str(), oursSeconds * 1e3,
                floor.c_str(), floorSeconds * 1e3, floor.c_str(), ::ratio(oursSeconds, floorSeconds));
}

// The same with the runs' spread.
inline void printRatio(const std::string& ours, const RunTimes& oursTimes, const std::string& floor, const RunTimes& floorTimes) {
    std::printf("%s: mean %.3f ms (min %.3f, max %.3f); %s: mean %.3f ms (min %.3f, max %.3f)\n"
                "ratio of our time to %s: %.2f\n",
                ours.c_str(), oursTimes.mean * 1e3, oursTimes.min * 1e3, oursTimes.max * 1e3, floor.c_str(),
                floorTimes.mean * 1e3, floorTimes.min * 1e3, floorTimes.max * 1e3, floor.c_str(),
                ::ratio(oursTimes.mean, floorTimes.mean));
}

// Times work on the UI loop while a 1 ms timer ticks beside it: the longest gap between two
// ticks is how long the loop stalled.
struct LoopTiming {
    double seconds = 0;
    double longestStallMs = 0;
};

template <typename Work>
LoopTiming timedOnTheLoop(Work work) {
    QElapsedTimer sinceTick;
    sinceTick.start();
    LoopTiming timing;
    Timer ticks = Timer::periodic(std::chrono::milliseconds(1), [&] {
        timing.longestStallMs = std::max(timing.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer took;
    took.start();
    work();
    timing.seconds = took.nsecsElapsed() / 1e9;
    return timing;
}

// Pages and widgets paint offscreen unless a display is named, so a bench runs the same with no
// screen at all. Call it before the application is made.
inline void offscreenUnlessDisplayed() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Runs the benchmarks in an application of their own; `report` prints the figures after, and
// when it answers whether the goals were met, a miss is the program's failure.
template <typename Report>
int runWidgetBenchmarks(int argc, char** argv, Report report) {
    offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    // Fonts, styles and the first window are made once for both subjects, before either.
    {
        QListView warm;
        warm.show();
        warm.grab();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if constexpr (std::is_same_v<decltype(report()), bool>) {
        return report() ? 0 : 1;
    } else {
        report();
        return 0;
    }
}

// "what: subject S unit, floor F unit; subject / goal G unit = …, floor / goal = …", then the
// ratio line.
inline void printAgainstFloor(const char* what, const char* subjectName, double subject, const char* floorName,
                              double floor, double goal, const char* unit) {
    std::printf("%s: %s %.2f %s, %s %.2f %s; %s / goal %.0f %s = %.2f, %s / goal = %.2f\n", what, subjectName, subject,
                unit, floorName, floor, unit, subjectName, goal, unit, subject / goal, floorName, floor / goal);
    std::printf("ratio of our time to %s: %.2f\n", floorName, ::ratio(subject, floor));
}

// A picture for the benches that need a photo: a gradient from corner to corner, in the colours
// of a sky unless others are given.
inline QImage gradientPhoto(QSize size, QImage::Format format = QImage::Format_RGB32, QColor from = QColor(0x30, 0x60, 0xA0),
                            QColor to = QColor(0xE0, 0xC0, 0x80)) {
    QImage photo(size, format);
    QPainter painter(&photo);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, from);
    shade.setColorAt(1, to);
    painter.fillRect(photo.rect(), shade);
    return photo;
}

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One memory figure of this process as /proc/self/status gives it ("VmRSS", "VmHWM",
// "RssAnon"), in kB; -1 where the system does not say.
inline qint64 processStatusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Shows the widget and paints it once, as its first frame does; the seconds since `started`. The
// layouts showing asks for run first, as the event loop runs them before a frame: a widget never
// shown lays out none of the rows a list makes for what is in sight.
inline double paintedAfter(QWidget& widget, const QElapsedTimer& started) {
    widget.show();
    QCoreApplication::sendPostedEvents();
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&frame);
    return started.nsecsElapsed() / 1e9;
}

// A list page's floor: the same rows as plain text in a list view whose rows are all one height
// (so it measures one row, not all of them), from making the model to the first frame; seconds.
// This is the cheapest way Qt has to show such a list.
inline double plainListToFirstFrame(const QStringList& rows) {
    QElapsedTimer started;
    started.start();
    QStringListModel model(rows);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(420, 900);
    return paintedAfter(view, started);
}

// The plainest view of rows of one height: a plain list of texts, its length known from the row
// count, and only the rows on screen laid out and drawn. Qt's own views do more: its list view
// lays out every row again on an insert, its table view recalculates every row's place.
class UniformRows : public QAbstractScrollArea {
public:
    explicit UniformRows(QStringList rows) : rows_(std::move(rows)) {}
    void append(const QString& row) {
        rows_.append(row);
        updateRange();
    }
    void scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

protected:
    void resizeEvent(QResizeEvent*) override { updateRange(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        const int top = verticalScrollBar()->value();
        const int first = top / rowHeight();
        const int last = std::min<int>(int(rows_.size()) - 1, (top + viewport()->height()) / rowHeight());
        for (int row = first; row <= last; ++row)
            painter.drawText(QRect(4, row * rowHeight() - top, viewport()->width() - 8, rowHeight()),
                             Qt::AlignVCenter | Qt::TextSingleLine, rows_[row]);
    }

private:
    int rowHeight() const { return fontMetrics().height() + 4; }
    void updateRange() {
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, int(rows_.size()) * rowHeight() - viewport()->height()));
    }
    QStringList rows_;
};

// The same rows in that view, from making it to its first frame; seconds.
inline double uniformRowsToFirstFrame(const QStringList& rows) {
    QElapsedTimer started;
    started.start();
    UniformRows view(rows);
    view.resize(420, 900);
    return paintedAfter(view, started);
}

}  // namespace velto
