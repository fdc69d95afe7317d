/*
 * Turns a device approval code into one line of text and back: encode writes four fields split by
 * single spaces after the magic and decode reads them in the same order, so the two must change
 * together, while isCurrent judges the age of the stamp, which decode leaves to its caller.
 */
#include "e2e/src/device_keys_approval_code.h"

#include "e2e/src/velto_e2e.h"

#include <QDateTime>
#include <QStringList>
#include <limits>

namespace velto {

const QString DeviceApprovalCode::magic = QStringLiteral("BWAPPROVE1 ");

QString DeviceApprovalCode::encode() const {
    return magic + QString::number(userId) + u' ' + deviceId + u' ' + VeltoE2e::b64(publicKey) + u' ' +
           QString::number(at.millis());
}

std::optional<DeviceApprovalCode> DeviceApprovalCode::decode(const QString& text) {
    if (!text.startsWith(magic)) return std::nullopt;
    const QStringList parts = text.mid(magic.size()).trimmed().split(u' ');
    if (parts.size() != 4) return std::nullopt;
    bool ok = false;
    DeviceApprovalCode code;
    code.userId = parts[0].toLongLong(&ok);
    if (!ok) return std::nullopt;
    auto key = VeltoE2e::unb64(parts[2]);
    if (!key || key->size() != 65) return std::nullopt;
    code.publicKey = *key;
    code.deviceId = parts[1];
    if (code.deviceId.isEmpty()) return std::nullopt;
    const qint64 millis = parts[3].toLongLong(&ok);
    // Within what QDateTime represents and what a microsecond stamp holds.
    constexpr qint64 maxMillis = std::numeric_limits<qint64>::max() / 1000;
    if (!ok || millis > maxMillis || millis < -maxMillis || !QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).isValid())
        return std::nullopt;
    code.at = Timestamp::fromMillis(millis);
    return code;
}

bool DeviceApprovalCode::isCurrent(Timestamp now) const {
    // Both ends are exclusive: a code made at 10:00:00 is refused from 10:15:00 on. A negative age
    // means that the maker's clock runs ahead.
    const qint64 ageMillis = now.millis() - at.millis();
    return ageMillis > -300'000 && ageMillis < 900'000;
}

}  // namespace velto
