/*
 * Seals outgoing frames and opens incoming ones, each direction with its own key and running
 * count. The text forms go through the UTF-8 forms, so both advance the same counters, and frames
 * must be opened in the order they were sealed.
 */
#include "e2e/src/session_cipher.h"

#include "e2e/src/integrity_labels.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

// The count fills the last eight bytes, highest byte first: 258 gives ten zero bytes, then 1 and
// 2.
QByteArray SessionCipher::nonce(quint64 count) {
    QByteArray bytes(12, '\0');
    for (int i = 0; i < 8; ++i) bytes[11 - i] = char((count >> (8 * i)) & 0xff);
    return bytes;
}

// The text forms seal and open the frame's UTF-8; base64 is ASCII either way.
QString SessionCipher::lock(const QString& frame) { return QString::fromLatin1(lockUtf8(frame.toUtf8())); }

std::optional<QString> SessionCipher::unlock(const QString& sealed) {
    const auto opened = unlockUtf8(sealed.toLatin1());
    return opened ? std::optional<QString>(QString::fromUtf8(*opened)) : std::nullopt;
}

QByteArray SessionCipher::lockUtf8(QByteArrayView frame) {
    // Counted up before sealing, so a seal that throws still uses up its number and no nonce
    // serves two frames.
    const quint64 count = sent_++;
    const QByteArray plain = QByteArray::fromRawData(frame.data(), frame.size());
    return VeltoE2e::b64Bytes(VeltoE2e::seal(sendKey_, nonce(count), plain, labels::bytes(labels::frame)));
}

std::optional<QByteArray> SessionCipher::unlockUtf8(QByteArrayView sealed) {
    const quint64 count = received_++;
    auto bytes = VeltoE2e::unb64(sealed);
    auto opened = bytes ? VeltoE2e::open(receiveKey_, nonce(count), *bytes, labels::bytes(labels::frame)) : std::nullopt;
    // The same check strictUtf8 makes, without the text.
    if (opened && !QByteArrayView(*opened).isValidUtf8()) opened.reset();
    if (!opened) debugLine(QStringLiteral("e2e: session frame %1 does not open").arg(count));
    return opened;
}

}  // namespace velto
