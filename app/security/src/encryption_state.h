#pragma once
// What the encryption card says about this device and its key backup: the card's subtitle and
// warning, and the key-backup row, from whether the device is approved and the backup state
// (none while it is being read).
#include "e2e/src/device_keys.h"

#include <QString>
#include <optional>

namespace velto {

struct EncryptionSummary {
    QString subtitle;
    bool warning = false;
};

enum class BackupLook { fine, partly, wrong };

struct BackupRow {
    BackupLook look = BackupLook::partly;
    QString word;
    QString detail;
};

EncryptionSummary encryptionSummary(bool approved, const std::optional<KeyBackupState>& backup);
BackupRow backupRow(const std::optional<KeyBackupState>& backup);

}  // namespace velto
