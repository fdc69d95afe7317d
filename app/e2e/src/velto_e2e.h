#pragma once
// The end-to-end sealing library: sealed texts ("BWE2E1 ") in the direct form for a set of
// devices and the group form under a group sender key, signatures, safety numbers, key backups
// ("BWBAK1 ") and sealed files ("BWFILE1"). Static operations without state. The device key
// manager seals and opens through it; other code only asks `isLocked`.
//
// Sealing raises E2eError on bad input; opening and inspecting never raise, whatever the input,
// and give nothing, an empty set or false.
#include "e2e/src/device_key_pair.h"
#include "e2e/src/e2e_error.h"
#include "e2e/src/lock_sender.h"
#include "e2e/src/sealed_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <map>
#include <optional>
#include <set>

namespace velto {

// Device id to 65-byte public key.
using PublicKeyMap = std::map<QString, QByteArray>;

// The sender that a sealed text claims (not yet proved: see verifySender).
struct ClaimedSender {
    qint64 userId = 0;
    QString deviceId;
};

// Which group sender key sealed a group form.
struct GroupKeyRef {
    QString senderDeviceId;
    qint64 groupId = 0;
    QString keyId;
};

struct NewGroupKey {
    QString keyId;
    QString key;
};

class VeltoE2e {
public:
    static const QString magic;        // "BWE2E1 "
    static const QString backupMagic;  // "BWBAK1 "
    static const QByteArray fileMagic; // "BWFILE1\n"
    static constexpr int backupRounds = 2'000'000;
    static constexpr int minBackupRounds = 1'000;
    static constexpr int maxBackupRounds = 10'000'000;

    // base64url without "="; the reader takes both alphabets, padded or not.
    static QString b64(const QByteArray& bytes);
    // The same as ASCII bytes.
    static QByteArray b64Bytes(const QByteArray& bytes);
    static std::optional<QByteArray> unb64(QStringView text);
    // The same for a text held as bytes (ASCII, as base64 is).
    static std::optional<QByteArray> unb64(QByteArrayView text);
    static QByteArray randomBytes(int count);

    static QString lock(const QByteArray& plaintext, const PublicKeyMap& devices, const LockSender& sender);
    static QString lockText(const QString& text, const PublicKeyMap& devices, const LockSender& sender);
    // None writes one debug line, or with `whyNot` gives its reason there instead (for callers
    // that try many keys on one text and write one line for it).
    static std::optional<QByteArray> unlock(const QString& text, const QString& deviceId, const DeviceKeyPair& pair,
                                            QString* whyNot = nullptr);
    static std::optional<QString> unlockText(const QString& text, const QString& deviceId, const DeviceKeyPair& pair,
                                             QString* whyNot = nullptr);

    static QString lockGroup(const QString& text, qint64 groupId, const QString& groupKey, const QString& keyId,
                             const LockSender& sender);
    static std::optional<QString> unlockGroup(const QString& text, const QString& groupKey);
    static NewGroupKey newGroupKey();

    static bool isLocked(const QString& text);
    static std::set<QString> lockedFor(const QString& text);
    static std::optional<ClaimedSender> senderOf(const QString& text);
    static std::optional<GroupKeyRef> groupKeyOf(const QString& text);
    static bool verifySender(const QString& text, const QByteArray& publicKey);

    // Raw 64-byte ECDSA P-256 / SHA-256 signatures.
    static QByteArray sign(const QByteArray& data, const DeviceKeyPair& pair);
    static bool verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

    // Twelve groups of five digits; the same whichever side computes it.
    static QString safetyNumber(const QByteArray& a, const QByteArray& b);

    // Key backups: PBKDF2 runs on a worker thread, never on the event loop.
    static QCoro::Task<QString> backup(QByteArray bundle, QString password);
    static QCoro::Task<std::optional<QByteArray>> restore(QString text, QString password);

    // Sealed files, sealed and opened in one piece on a worker thread.
    static QCoro::Task<SealedFile> sealFile(QByteArray bytes);
    static QCoro::Task<QByteArray> sealFileWith(QByteArray bytes, QString key);
    static QCoro::Task<std::optional<QByteArray>> openFile(QByteArray bytes, QString key);
    static bool isSealedFile(const QByteArray& bytes);

private:
    friend class SessionHandshake;
    friend class SessionCipher;

    // Key agreement then HKDF-SHA256; throws "Not a public key." for a peer that is no P-256 point.
    static QByteArray agree(const DeviceKeyPair& pair, const QByteArray& peerPublic, const QByteArray& info,
                            const QByteArray& salt);
    // AES-256-GCM with a raw 32-byte key; seal throws on a key or nonce of the wrong size.
    static QByteArray seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                           const QByteArray& aad);
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                          const QByteArray& aad);
    static QString signedBody(Json object, const LockSender& sender);
};

}  // namespace velto
