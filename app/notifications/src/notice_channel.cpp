#include "notifications/src/notice_channel.h"

#include <QCryptographicHash>

namespace velto {

namespace {
// Stable across runs and versions, so a sound keeps its channel.
QString soundHash(const QString& soundUri) {
    return QString::fromLatin1(
        QCryptographicHash::hash(soundUri.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}
}  // namespace

NoticeChannel NoticeChannel::of(const QString& baseId, const QString& baseName, bool silent,
                                const std::optional<QString>& soundUri) {
    if (silent) return {baseId + QStringLiteral("_silent"), baseName + QStringLiteral(" (silenced)"), false};
    if (soundUri && !soundUri->isEmpty())
        return {baseId + QStringLiteral("_sound_") + soundHash(*soundUri), baseName + QStringLiteral(" (own sound)"),
                true};
    return {baseId, baseName, true};
}

}  // namespace velto
