#pragma once
// The length of a recording held only as bytes: measured from a short-lived file in the app's
// private temporary folder, which is gone afterwards whatever happened.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto::toolLengths {

using Measure = std::function<QCoro::Task<std::optional<double>>(QString path)>;

// The file is "length_<microseconds>-<random>.<extension>", made exclusively; the extension keeps only its letters and
// digits, so a name from a message cannot lead the file elsewhere. A failure to write or to
// measure reaches the caller.
QCoro::Task<std::optional<double>> bytesSeconds(QByteArray bytes, QString extension, Measure measure);

}  // namespace velto::toolLengths
