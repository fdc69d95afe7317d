/*
 * Loads the installation's id once per process and keeps it in a file-wide variable that the other
 * methods read. A stored id is reused, otherwise a random one is made and stored. load() must
 * finish before current() or serverKey() has anything to give.
 */
#include "api_client/src/device_id.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <openssl/rand.h>
#include <stdexcept>

namespace velto {

namespace {

const QString kIdKey = QStringLiteral("device_id");
const QString kMadeOnKey = QStringLiteral("device_id_made_on");

QString deviceId;
QString serverKeyValue;  // nothing fills it on this platform

QString loadFrom(Preferences& prefs) {
    const QString stored = prefs.getText(kIdKey).value_or(QString());
    const std::optional<QString> madeOn = prefs.getText(kMadeOnKey);
    // A stored id is replaced only when a server key is known and the id was recorded under a
    // different one; with no server key, any non-empty id stays.
    if (!stored.isEmpty() && (serverKeyValue.isEmpty() || !madeOn || *madeOn == serverKeyValue)) {
        // An id stored without a record of its key is adopted under the present key rather than
        // replaced.
        if (!serverKeyValue.isEmpty() && !madeOn) prefs.setText(kMadeOnKey, serverKeyValue);
        return stored;
    }
    const QString made = DeviceId::generate();
    // A failed write costs only persistence: the new id still serves this process, and the next
    // start makes another.
    if (!prefs.setText(kIdKey, made)) debugLine(QStringLiteral("device id: not stored"));
    if (!serverKeyValue.isEmpty()) prefs.setText(kMadeOnKey, serverKeyValue);
    return made;
}

}  // namespace

QCoro::Task<QString> DeviceId::load() {
    if (!deviceId.isEmpty()) co_return QString(deviceId);  // a copy: QCoro moves from an lvalue
    co_return co_await load(Preferences::instance());
}

QCoro::Task<QString> DeviceId::load(Preferences& prefs) {
    if (!deviceId.isEmpty()) co_return QString(deviceId);  // a copy: QCoro moves from an lvalue
    co_await loadServerKey();
    try {
        deviceId = loadFrom(prefs);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("device id: ") + QString::fromUtf8(error.what()));
        // Unreadable preferences do not stop the start; an id held in memory alone is used.
        // generate() can itself throw when there is no random source.
        deviceId = generate();
    }
    co_return QString(deviceId);
}

QString DeviceId::current() { return deviceId; }

QString DeviceId::generate() {
    // One byte per digit, its low four bits: every digit 0-15 equally likely.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random source");
    static const char digits[] = "0123456789abcdef";
    QString id;
    id.reserve(16);
    // Byte 0x3c keeps 12 and gives "c"; since 256 is a multiple of 16, masking favours no digit.
    for (unsigned char byte : bytes) id.append(QChar::fromLatin1(digits[byte & 0x0f]));
    return id;
}

QString DeviceId::serverKey() { return serverKeyValue.isEmpty() ? deviceId : serverKeyValue; }

QCoro::Task<> DeviceId::loadServerKey() { co_return; }

void DeviceId::forgetForTest() { deviceId.clear(); }

}  // namespace velto
