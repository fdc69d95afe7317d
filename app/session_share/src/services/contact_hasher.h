#pragma once
// The salted digests through which devices in a session compare contacts without showing them.
// The salt is minted by the host with each new session code; equal numbers give equal digests
// only under one salt.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace velto {

// Own digests with the number each was made from, in the order of the numbers.
using OwnDigests = QList<std::pair<QString, QString>>;

class ContactHasher {
public:
    static constexpr int saltSize = 32;
    // A digest: 16 bytes as base64url with its "==".
    static constexpr int digestLength = 24;

    explicit ContactHasher(QByteArray salt) : salt_(std::move(salt)) {}

    // 32 secure random bytes.
    static QByteArray newSalt();
    // base64url with "=" padding (44 characters for a salt).
    static QString encodeSalt(const QByteArray& salt);
    // Throws std::invalid_argument for a text that is not base64url.
    static QByteArray decodeSalt(const QString& text);
    // Whether a text from a peer has the form of a digest.
    static bool looksLikeDigest(const QString& text);

    // The first 16 bytes of SHA-256 over the salt and the number's UTF-8 bytes.
    QString digest(const QString& number) const;
    OwnDigests digestAll(const QStringList& numbers) const;

private:
    QByteArray salt_;
};

}  // namespace velto
