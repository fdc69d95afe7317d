/*
 * Converts the plain C++ start-up results to Qt types, leaving the scaling and argument rules to
 * them, and finds the program's and library's paths.
 */
#include "qt_start_up.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto::startup {

QString windowTitle() {
    return QString::fromUtf8(kWindowTitle);
}

QRect windowGeometry(double logicalDpi) {
    const WindowRect rect = scaledWindowRect(logicalDpi);
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

QString programFolder(const char* command) {
    const QFileInfo running(QStringLiteral("/proc/self/exe"));
    // canonicalPath follows the link to the real binary, so a start through a symlink still looks
    // for data beside the program.
    if (running.exists()) return running.canonicalPath();
    return QFileInfo(QFile::decodeName(command)).absolutePath();
}

QString libraryPath(const QString& programFolder) {
    return QDir(QDir(programFolder).filePath(QString::fromUtf8(kDataFolder))).filePath("libapp.so");
}

QStringList entryArguments(const QStringList& commandLine) {
    std::vector<std::string> arguments;
    for (const QString& argument : commandLine) arguments.push_back(argument.toStdString());
    QStringList result;
    // The std::string vector selects the overload from start_up.h, so this is not recursion.
    for (const std::string& argument : entryArguments(arguments)) result.append(QString::fromStdString(argument));
    return result;
}

}  // namespace velto::startup
