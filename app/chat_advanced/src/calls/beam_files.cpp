#include "chat_advanced/src/calls/beam_files.h"

#include "media/src/media_names.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/off_loop.h"
#include "toolkit_core/src/timestamp.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace velto {

QString BeamFiles::safeName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control) c = u'_';
    // The sender chooses the name, and a file system holds at most 255 bytes of one: a longer
    // name is cut, its extension kept, leaving room for the prefixes put before it.
    constexpr qsizetype mostBytes = 200;
    if (safe.toUtf8().size() <= mostBytes) return safe;
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString suffix = dot > 0 && safe.size() - dot <= 16 ? safe.mid(dot) : QString();
    QString base = safe.left(safe.size() - suffix.size());
    const qsizetype room = mostBytes - suffix.toUtf8().size();
    while (!base.isEmpty() && base.toUtf8().size() > room) base.chop(1);
    if (!base.isEmpty() && base.back().isHighSurrogate()) base.chop(1);
    return base + suffix;
}

QString BeamFiles::kindOf(const QString& mime, const QString& name) {
    const QString type = mime.isEmpty() ? mimeFor(name) : mime;
    for (const char* kind : {"image", "video", "audio"})
        if (type.startsWith(QLatin1String(kind) + u'/')) return QLatin1String(kind);
    return QStringLiteral("file");
}

QString BeamFiles::keptPathFor(const QString& supportFolder, const QString& name) {
    const QString folder = QDir(supportFolder).filePath(keptFolderName);
    if (!QDir().mkpath(folder)) throw std::runtime_error("the folder for kept files could not be made");
    return QDir(folder).filePath(QString::number(Clock::nowUtc().millis()) + u'_' + safeName(name));
}

QString BeamFiles::partPathFor(const QString& temporaryFolder, const QString& beamId, const QString& name) {
    return QDir(temporaryFolder).filePath(QStringLiteral("beam_") + beamId + u'_' + safeName(name) + QStringLiteral(".part"));
}

// A whole copy, on a worker: a file of gigabytes would hold the UI loop for seconds.
QCoro::Task<> BeamFiles::copyOffLoop(QString source, QString kept) {
    auto copying = offLoop([source, kept] {
        QFile::remove(kept);
        QFile from(source);
        if (!from.copy(kept)) throw std::runtime_error(from.errorString().toStdString());
        return true;
    });
    co_await copying;
}

// A finished file moved across file systems: copied, then deleted, both on a worker, since
// deleting a file of gigabytes keeps the file system busy for a while too.
QCoro::Task<> BeamFiles::moveOffLoop(QString part, QString kept) {
    auto moving = offLoop([part, kept] {
        QFile::remove(kept);
        QFile from(part);
        if (!from.copy(kept)) throw std::runtime_error(from.errorString().toStdString());
        QFile::remove(part);
        return true;
    });
    co_await moving;
}

}  // namespace velto
