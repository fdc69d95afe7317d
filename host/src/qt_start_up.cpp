#include "qt_start_up.h"

#include <QDir>

namespace velto::startup {

QString windowTitle() {
    return QString::fromUtf8(kWindowTitle);
}

QRect windowGeometry(double logicalDpi) {
    const WindowRect rect = scaledWindowRect(logicalDpi);
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

QString libraryPath(const QString& programFolder) {
    return QDir(QDir(programFolder).filePath(QString::fromUtf8(kDataFolder))).filePath("libapp.so");
}

QStringList entryArguments(const QStringList& commandLine) {
    std::vector<std::string> arguments;
    for (const QString& argument : commandLine) arguments.push_back(argument.toStdString());
    QStringList result;
    for (const std::string& argument : entryArguments(arguments)) result.append(QString::fromStdString(argument));
    return result;
}

}  // namespace velto::startup
