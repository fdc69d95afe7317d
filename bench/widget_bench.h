#pragma once
// What the widget benchmarks share: an offscreen application with the app's themes and a
// first window already drawn, and one way to print a subject against its floor and its goal.
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <type_traits>

namespace velto {

// Runs the benchmarks in an application of their own; `report` prints the figures after, and
// when it answers whether the goals were met, a miss is the program's failure.
template <typename Report>
int runWidgetBenchmarks(int argc, char** argv, Report report) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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

// "what: subject S unit, floor F unit; subject / goal G unit = …, floor / goal = …, subject / floor = …"
inline void printAgainstFloor(const char* what, const char* subjectName, double subject, const char* floorName,
                              double floor, double goal, const char* unit) {
    std::printf("%s: %s %.2f %s, %s %.2f %s; %s / goal %.0f %s = %.2f, %s / goal = %.2f, %s / %s = %.2f\n", what,
                subjectName, subject, unit, floorName, floor, unit, subjectName, goal, unit, subject / goal, floorName,
                floor / goal, subjectName, floorName, floor > 0 ? subject / floor : 0.0);
}

// Paints the widget once, as its first frame does; the seconds since `started`.
inline double paintedAfter(QWidget& widget, const QElapsedTimer& started) {
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&frame);
    return started.nsecsElapsed() / 1e9;
}

// A list page's floor: the same rows as plain text in a uniform list view, from making the model
// to the first frame; seconds.
inline double plainListToFirstFrame(const QStringList& rows) {
    QElapsedTimer started;
    started.start();
    QStringListModel model(rows);
    QListView view;
    view.setModel(&model);
    view.resize(420, 900);
    return paintedAfter(view, started);
}

}  // namespace velto
