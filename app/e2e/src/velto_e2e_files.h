#pragma once
// The workers of the key backups (VeltoE2e::backup and restore). They hold the member's password
// and, for a backup, the whole key bundle, so once done they overwrite what they were given, as
// they do the key they derived. They run on a worker thread.
#include <QByteArray>
#include <optional>

namespace velto::backupWorkers {

// Seals `bundle` with the key of `rounds` rounds of PBKDF2 over `password` and `salt`, under
// `nonce`. The key, `password` and `bundle` are wiped before it returns or throws.
QByteArray seal(QByteArray& bundle, QByteArray& password, const QByteArray& salt, const QByteArray& nonce, int rounds);
// The bundle sealed so, none for a wrong password or a damaged seal. The key and `password` are
// wiped before it returns or throws.
std::optional<QByteArray> open(QByteArray& password, const QByteArray& salt, const QByteArray& nonce,
                               const QByteArray& sealed, int rounds);

}  // namespace velto::backupWorkers
