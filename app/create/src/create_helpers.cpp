#include "create/src/create_helpers.h"

#include <QDir>
#include <cmath>

namespace velto {

QString createPath(const QString& folder, const QString& file) {
    if (folder.isEmpty() || file.startsWith(QLatin1String("blob:"))) return file;
    // A project from the account is outside input: anything but a plain name would reach
    // outside the draft's folder, so it names no file and its clip shows as missing.
    const bool plainName = !file.isEmpty() && file != QLatin1String(".") && file != QLatin1String("..") &&
                           !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'));
    return plainName ? QDir(folder).filePath(file) : QString();
}

QString createTime(double seconds, bool tenths) {
    if (!(seconds > 0)) seconds = 0;  // NaN too
    // Counted in tenths, with a hair of room so 2.3 s is not 2.2999… s.
    const auto allTenths = qint64(std::floor(seconds * 10 + 1e-6));
    const qint64 wholeSeconds = allTenths / 10;
    QString time = QString::number(wholeSeconds / 60) + QLatin1Char(':') +
                   QStringLiteral("%1").arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
    if (tenths) time += QLatin1Char('.') + QString::number(allTenths % 10);
    return time;
}

}  // namespace velto
