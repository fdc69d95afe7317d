#include "one/src/tool_lengths.h"

#include "platform/src/app_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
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
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty()) throw std::runtime_error("no private temporary folder to measure in");
    // The bytes may be a member's decrypted recording: the file is made anew in the private
    // folder, never through whatever already stood at its name.
    const QString name = QStringLiteral("length_%1-%2.%3")
                             .arg(QDateTime::currentMSecsSinceEpoch() * 1000)
                             .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                             .arg(safeExtension(extension));
    QFile out(QDir(folder).filePath(name));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("could not make " + out.fileName().toStdString() + ": " + out.errorString().toStdString());
    const TemporaryFile file{out.fileName()};
    if (out.write(bytes) != bytes.size()) {
        throw std::runtime_error("could not write " + file.path.toStdString() + ": " + out.errorString().toStdString());
    }
    out.close();
    auto measuring = measure(file.path);
    co_return co_await measuring;
}

}  // namespace velto::toolLengths
