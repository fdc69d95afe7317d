#include "ffmpeg/src/ffmpeg_operations.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <QDir>
#include <atomic>

namespace velto {

QCoro::Task<bool> runFFmpeg(QStringList arguments, QString* log, std::function<void(qint64)> onTime,
                            FFmpegCancel* cancel) {
    FFmpegSession session = co_await FFmpegRunner::instance().run(std::move(arguments), std::move(onTime), cancel);
    if (session.succeeded()) co_return true;
    if (log) log->append(session.log);
    co_return false;
}

QString lastError(const QString& log) {
    static const QStringList markers{"error", "invalid", "not found", "cannot", "failed"};
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString lower = line->toLower();
        bool matches = std::any_of(markers.begin(), markers.end(), [&](const QString& m) { return lower.contains(m); });
        if (!matches) continue;
        return line->size() <= 200 ? *line : line->left(200) + QStringLiteral("…");
    }
    return lines.isEmpty() ? QString() : lines.last();
}

QString fingerprint(const QString& text) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    const qint64 value = qint64(hash);
    if (value >= 0) return QString::number(value, 16);
    // Negate in unsigned arithmetic so the smallest value needs no special case.
    return QStringLiteral("-") + QString::number(~hash + 1, 16);
}

QString fresh(const QString& extension) {
    // A random start and the process id keep two instances started in one millisecond apart;
    // the file is made here, exclusively, so FFmpeg's "-y" only ever overwrites our own file.
    static std::atomic<quint32> counter{QRandomGenerator::system()->generate()};
    const QString folder = AppFolders::temporaryChild(QStringLiteral("camera"));
    const qint64 process = QCoreApplication::applicationPid();
    QString path;
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = QDir(folder).filePath(QStringLiteral("%1-%2-%3.%4")
                                         .arg(Clock::nowUtc().millis())
                                         .arg(process)
                                         .arg(counter++)
                                         .arg(extension));
        if (!folder.isEmpty() && AppFolders::createNewFile(path)) return path;
    }
    // Handing FFmpeg a name that was not made would let it write wherever that name points.
    debugLine(QStringLiteral("fresh: cannot make a result file in %1").arg(folder));
    throw CameraMediaException(QStringLiteral("Could not make a working file in the app's temporary folder."));
}

QString secondsText(std::chrono::milliseconds time) {
    return QString::number(double(time.count()) / 1000.0, 'f', 3);
}

}  // namespace velto
