/*
 * Maps approval and backup state to the card's texts through early returns, where the first match
 * wins. An empty state means not known yet and is kept apart from a known state without a backup.
 */
#include "security/src/encryption_state.h"

namespace velto {

namespace {

const QString fromBackup = QStringLiteral("A new phone or browser gets your locked messages from it");

}  // namespace

EncryptionSummary encryptionSummary(bool approved, const std::optional<KeyBackupState>& backup) {
    // Comes first, so an unapproved device gets this warning whatever its backup state.
    if (!approved) return {QStringLiteral("This device is not approved"), true};
    // Empty subtitle and no warning, so nothing alarming shows before the state is known.
    if (!backup) return {};
    if (!backup->kept) return {QStringLiteral("No key backup"), true};
    return {backup->ownPin ? QStringLiteral("Backup with your own PIN") : QStringLiteral("Backup with the default PIN"), false};
}

BackupRow backupRow(const std::optional<KeyBackupState>& backup) {
    if (!backup) return {BackupLook::partly, QStringLiteral("Checking…"), fromBackup};
    if (!backup->kept)
        return {BackupLook::wrong, QStringLiteral("None"), QStringLiteral("Without it, losing this device loses your messages")};
    return {BackupLook::fine, backup->ownPin ? QStringLiteral("With your own PIN") : QStringLiteral("With the default PIN"),
            fromBackup};
}

}  // namespace velto
