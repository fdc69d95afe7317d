#pragma once
// The salted digests through which devices in a session compare contacts without showing them.
// The salt is minted by the host with each new session code.
#include <QByteArray>
#include <QString>

namespace velto {

class ContactHasher {
public:
    static constexpr int saltSize = 32;

    // 32 secure random bytes.
    static QByteArray newSalt();
    // base64url with "=" padding (44 characters for a salt).
    static QString encodeSalt(const QByteArray& salt);
    // Throws std::invalid_argument for a text that is not base64url.
    static QByteArray decodeSalt(const QString& text);
};

}  // namespace velto
