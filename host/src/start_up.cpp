#include "start_up.h"

#include <QDir>
#include <cmath>

namespace velto::startup {

QRect scaledWindowRect(double logicalDpi) {
    const double scale = logicalDpi > 0 ? logicalDpi / 96.0 : 1.0;
    auto scaled = [scale](int value) { return int(std::lround(value * scale)); };
    return QRect(scaled(kWindowRect.x()), scaled(kWindowRect.y()), scaled(kWindowRect.width()),
                 scaled(kWindowRect.height()));
}

QString libraryPath(const QString& programFolder) {
#ifdef Q_OS_WIN
    const QString file = QStringLiteral("app.dll");
#else
    const QString file = QStringLiteral("libapp.so");
#endif
    return QDir(QDir(programFolder).filePath(kDataFolder)).filePath(file);
}

QStringList entryArguments(const QStringList& commandLine) {
    return commandLine.mid(1);
}

}  // namespace velto::startup
