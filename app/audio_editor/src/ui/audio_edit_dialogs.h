#pragma once
// The small dialogs of the audio editor's tools: one number on a slider, and bass and treble.
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QWidget;

namespace velto {

struct NumberQuestion {
    int divisions = 1;
    std::function<QString(double)> label{};
    QString title{};
    QString prompt{};
    double max = 1;
    double min = 0;
    double initial = 0;
};

// The slider's value after Apply; none after Cancel or a tap outside.
QCoro::Task<std::optional<double>> askNumber(const QWidget* context, NumberQuestion question);
// (bass, treble) in dB after Apply; none otherwise.
QCoro::Task<std::optional<std::pair<double, double>>> askEqualizer(const QWidget* context);

// "+6 dB", "-4 dB", "0 dB".
QString decibelLabel(double value);

}  // namespace velto
