#include "one/src/tool_lengths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace velto::toolLengths {

namespace {

QString safeExtension(const QString& extension) {
    QString kept;
    for (const QChar c : extension) {
        if (c.isLetterOrNumber() && c.unicode() < 128) kept.append(c);
    }
    return kept.isEmpty() ? QStringLiteral("bin") : kept;
}

// Removes the file when the measuring is over, also when it failed.
struct TemporaryFile {
    QString path;
    ~TemporaryFile() { QFile::remove(path); }
};

}  // namespace

QCoro::Task<std::optional<double>> bytesSeconds(QByteArray bytes, QString extension, Measure measure) {
    const QString name = QStringLiteral("length_") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
                         QLatin1Char('.') + safeExtension(extension);
    const TemporaryFile file{QDir(QDir::tempPath()).filePath(name)};
    QFile out(file.path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        throw std::runtime_error("could not write " + file.path.toStdString() + ": " + out.errorString().toStdString());
    }
    out.close();
    auto measuring = measure(file.path);
    co_return co_await measuring;
}

}  // namespace velto::toolLengths
