#include "notes/src/services/note_texts.h"

#include "platform/src/json.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace velto {

NoteTexts::NoteTexts(QString folder) : folder_(std::move(folder)) {}

QString NoteTexts::pathOf(const QString& localId) const {
    // Small letters, digits, "_" and "-" stay as they are. "." and "/" never reach the name, and
    // capitals are encoded too, so that ids differing in case differ on every file system.
    const QByteArray encoded =
        QUrl::toPercentEncoding(localId, QByteArray(), QByteArrayLiteral(".~ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return QDir(folder_).filePath(QStringLiteral("velto_notes.text.") + QString::fromLatin1(encoded));
}

std::optional<QString> NoteTexts::read(const QString& localId) const {
    QFile file(pathOf(localId));
    if (!file.exists()) return QString();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool NoteTexts::write(const QString& localId, const QString& text) const {
    if (!QDir().mkpath(folder_)) return false;
    return json::writeFileAtomically(pathOf(localId), text.toUtf8());
}

bool NoteTexts::remove(const QString& localId) const {
    QFile file(pathOf(localId));
    return !file.exists() || file.remove();
}

}  // namespace velto
