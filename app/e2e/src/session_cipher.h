#pragma once
// Seals and opens the frames of one session link. Both sides count frames, so a frame carries
// no nonce: the n-th frame each way is sealed under nonce n. A frame that fails to open still
// uses up its number, which is why its link must then be ended.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace velto {

class SessionCipher {
public:
    SessionCipher(QByteArray sendKey, QByteArray receiveKey)
        : sendKey_(std::move(sendKey)), receiveKey_(std::move(receiveKey)) {}

    // Throws E2eError when sealing fails.
    QString lock(const QString& frame);
    std::optional<QString> unlock(const QString& sealed);
    // The same for a frame already in UTF-8, sealed into base64 bytes; and back, giving the
    // frame's UTF-8 only when it is well-formed. The counters are shared with the two above.
    QByteArray lockUtf8(QByteArrayView frame);
    std::optional<QByteArray> unlockUtf8(QByteArrayView sealed);

    quint64 sent() const { return sent_; }
    quint64 received() const { return received_; }

private:
    static QByteArray nonce(quint64 count);

    QByteArray sendKey_;
    QByteArray receiveKey_;
    quint64 sent_ = 0;
    quint64 received_ = 0;
};

}  // namespace velto
