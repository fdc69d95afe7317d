// Key backups and sealed files of VeltoE2e: the operations that hold whole key bundles or
// files and run their heavy part off the event loop.
#include "e2e/src/velto_e2e_files.h"

#include "e2e/src/crypto.h"
#include "e2e/src/gives_nothing.h"
#include "e2e/src/integrity_labels.h"
#include "e2e/src/sealed_body.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/off_loop.h"

#include <QScopeGuard>
#include <memory>

namespace velto {

// The trailing space belongs to the prefix: backup writes the base64 text straight after it, and
// readBackup hands the same constant to SealedBody::read.
const QString VeltoE2e::backupMagic = QStringLiteral("BWBAK1 ");
// Eight bytes, seven characters and a newline. fileOverhead and openFile count on that length as a
// literal 8, so a prefix of another length has to change them too.
const QByteArray VeltoE2e::fileMagic = QByteArrayLiteral("BWFILE1\n");

namespace {

// The size of a sealed empty file: prefix, nonce and tag with nothing between them. Such a file
// has to pass openFile's length check, which is why that check is a plain less-than.
constexpr int fileOverhead = 8 + crypto::nonceSize + crypto::tagSize;

QByteArray sealFileBytes(const QByteArray& plaintext, const QByteArray& key) {
    const QByteArray nonce = crypto::randomBytes(crypto::nonceSize);
    // The last argument becomes the head of the result, so the nonce travels in clear right behind
    // the prefix, where openFile reads it back. The label has to be the one openFile passes, or
    // nothing sealed here would open.
    auto sealed = crypto::gcmSeal(key, nonce, plaintext, labels::bytes(labels::file), VeltoE2e::fileMagic + nonce);
    if (!sealed) throw E2eError(QStringLiteral("Not an AES-256 key."));
    return *std::move(sealed);
}

struct BackupParts {
    int rounds = 0;
    QByteArray salt;
    QByteArray nonce;
    QByteArray sealed;
};

std::optional<BackupParts> readBackup(const QString& text) {
    auto body = SealedBody::read(text, VeltoE2e::backupMagic);
    if (!body) return e2eGivesNothing("restore", "not a backup");
    // The version is judged before the other members are read, so a later format is refused for
    // its version and not for members that don't fit. A body without "v" compares unequal to 1 and
    // is refused as well.
    if (json::integer(*body, "v") != 1) return e2eGivesNothing("restore", "unknown version");
    auto rounds = json::integer(*body, "r");
    // Refused before any key is derived: a stored count must not make us spin for hours.
    if (!rounds || *rounds < VeltoE2e::minBackupRounds || *rounds > VeltoE2e::maxBackupRounds)
        return e2eGivesNothing("restore", "rounds out of range");
    auto salt = VeltoE2e::unb64(json::text(*body, "s"));
    auto nonce = VeltoE2e::unb64(json::text(*body, "n"));
    auto sealed = VeltoE2e::unb64(json::text(*body, "c"));
    // Each member has to be there as text and also decode as base64; a failed decode alone would
    // not show which members were really present.
    if (!json::optionalText(*body, "s") || !json::optionalText(*body, "n") || !json::optionalText(*body, "c") ||
        !salt || !nonce || !sealed)
        return e2eGivesNothing("restore", "members do not fit");
    return BackupParts{int(*rounds), *salt, *nonce, *sealed};
}

}  // namespace

namespace backupWorkers {

QByteArray seal(QByteArray& bundle, QByteArray& password, const QByteArray& salt, const QByteArray& nonce, int rounds) {
    QByteArray key;
    // The guard refers to key instead of copying it, so it overwrites the bytes derived below and
    // not the empty array of this moment. It is declared after key and therefore runs while key
    // still exists.
    const auto wipe = qScopeGuard([&] {
        crypto::wipe(key);
        crypto::wipe(password);
        crypto::wipe(bundle);
    });
    key = crypto::pbkdf2(password, salt, rounds);
    auto sealed = crypto::gcmSeal(key, nonce, bundle, labels::bytes(labels::backup));
    if (!sealed) throw E2eError(QStringLiteral("Not an AES-256 key."));
    return *sealed;
}

std::optional<QByteArray> open(QByteArray& password, const QByteArray& salt, const QByteArray& nonce,
                               const QByteArray& sealed, int rounds) {
    QByteArray key;
    // The opened bundle is the result here, so wiping it is left to whoever receives it.
    const auto wipe = qScopeGuard([&] {
        crypto::wipe(key);
        crypto::wipe(password);
    });
    key = crypto::pbkdf2(password, salt, rounds);
    // A wrong password derives another key, and the seal's tag then fails just as it does for
    // damaged bytes. That is why restore can't tell the two apart in its message.
    return crypto::gcmOpen(key, nonce, sealed, labels::bytes(labels::backup));
}

}  // namespace backupWorkers

// The arguments are taken by value because the coroutine goes on after its caller's expression has
// ended, when a reference could already dangle.
QCoro::Task<QString> VeltoE2e::backup(QByteArray bundle, QString password) {
    // Salt and nonce are new for each backup, so the same password doesn't lead to the same key
    // twice. Neither is secret: both are stored beside the seal as "s" and "n".
    const QByteArray salt = randomBytes(16);
    const QByteArray nonce = randomBytes(crypto::nonceSize);
    // The worker holds the only copies of the password's bytes and of the bundle, so that its
    // wipe overwrites them.
    auto secret = std::make_shared<QByteArray>(password.toUtf8());
    auto held = std::make_shared<QByteArray>(std::move(bundle));
    // Tasks are named before they are awaited throughout: g++ 12 destroys temporaries inside a
    // co_await expression twice.
    auto task = offLoop([held, secret, salt, nonce] { return backupWorkers::seal(*held, *secret, salt, nonce, backupRounds); });
    const QByteArray sealed = co_await task;
    // The names have to match those readBackup looks up. The round count is stored with the
    // backup, so changing backupRounds later leaves older backups readable as long as their count
    // stays within the allowed range.
    const Json object = {{"v", 1},
                         {"r", backupRounds},
                         {"s", b64(salt).toStdString()},
                         {"n", b64(nonce).toStdString()},
                         {"c", b64(sealed).toStdString()}};
    co_return backupMagic + b64(json::dump(object));
}

QCoro::Task<std::optional<QByteArray>> VeltoE2e::restore(QString text, QString password) {
    auto parts = readBackup(text);
    if (!parts) co_return std::nullopt;
    auto secret = std::make_shared<QByteArray>(password.toUtf8());
    // The closure shares the password's bytes through the pointer, so the worker's wipe reaches
    // them; a captured copy would be const in the lambda and would stay in memory.
    auto task = offLoop([parts = *parts, secret] {
        return backupWorkers::open(*secret, parts.salt, parts.nonce, parts.sealed, parts.rounds);
    });
    auto bundle = co_await task;
    if (!bundle) co_return e2eGivesNothing("restore", "wrong password or damaged backup");
    co_return bundle;
}

QCoro::Task<SealedFile> VeltoE2e::sealFile(QByteArray bytes) {
    const QByteArray key = randomBytes(crypto::aesKeySize);
    auto task = offLoop([bytes, key] { return sealFileBytes(bytes, key); });
    QByteArray sealed = co_await task;
    co_return SealedFile{std::move(sealed), b64(key)};
}

QCoro::Task<QByteArray> VeltoE2e::sealFileWith(QByteArray bytes, QString key) {
    auto raw = unb64(key);
    if (!raw) throw E2eError(QStringLiteral("The file key is not base64."));
    // The size is checked here, before any work is handed to the worker, so a wrong key fails with
    // a message about the file key.
    if (raw->size() != crypto::aesKeySize) throw E2eError(QStringLiteral("The file key is not an AES-256 key."));
    auto task = offLoop([bytes, raw = *raw] { return sealFileBytes(bytes, raw); });
    QByteArray sealed = co_await task;
    co_return sealed;
}

QCoro::Task<std::optional<QByteArray>> VeltoE2e::openFile(QByteArray bytes, QString key) {
    // The length is checked first because the offsets below are used without further checks: a
    // shorter input would make the remaining size negative.
    if (bytes.size() < fileOverhead || !bytes.startsWith(fileMagic)) co_return e2eGivesNothing("openFile", "not a sealed file");
    auto raw = unb64(key);
    if (!raw) co_return e2eGivesNothing("openFile", "the key is not base64");
    auto task = offLoop([bytes, raw = *raw] {
        const qsizetype start = 8 + crypto::nonceSize;
        // The ciphertext is wrapped without copying it, which matters for large files. The wrapped
        // pointer stays valid because the lambda holds its own reference to bytes until gcmOpen
        // returns.
        return crypto::gcmOpen(raw, bytes.mid(8, crypto::nonceSize),
                               QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start),
                               labels::bytes(labels::file));
    });
    auto opened = co_await task;
    if (!opened) co_return e2eGivesNothing("openFile", "the file does not open");
    co_return opened;
}

// Looks at the prefix alone, so a file cut off right after it still counts as sealed here and is
// refused later by openFile.
bool VeltoE2e::isSealedFile(const QByteArray& bytes) { return bytes.startsWith(fileMagic); }

}  // namespace velto
