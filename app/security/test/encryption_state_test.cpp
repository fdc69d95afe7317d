/*
 * Runs a table of approval and backup pairs through encryptionSummary and backupRow and checks the
 * texts, the warning and the look that come out.
 */
#include "security/src/encryption_state.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(EncryptionState, CardSubtitleAndBackupRowFollowApprovalAndBackup) {
    struct Case {
        bool approved;
        std::optional<KeyBackupState> backup;
        QString subtitle;
        bool warning;
        QString word;
    };
    // The first flag says a backup exists and the second that it has the member's own PIN, as the
    // expected words below show.
    const KeyBackupState own{true, true}, byDefault{true, false}, none{false, false};
    // In the first row missing approval decides the subtitle and warning even with a good backup,
    // while the backup row still words the backup itself.
    const Case cases[] = {
        {false, own, "This device is not approved", true, "With your own PIN"},
        {true, std::nullopt, "", false, "Checking…"},
        {true, own, "Backup with your own PIN", false, "With your own PIN"},
        {true, byDefault, "Backup with the default PIN", false, "With the default PIN"},
        {true, none, "No key backup", true, "None"},
    };
    for (const Case& c : cases) {
        const EncryptionSummary summary = encryptionSummary(c.approved, c.backup);
        EXPECT_EQ(summary.subtitle, c.subtitle);
        EXPECT_EQ(summary.warning, c.warning) << c.subtitle.toStdString();
        EXPECT_EQ(backupRow(c.backup).word, c.word);
    }
    EXPECT_EQ(backupRow(std::nullopt).look, BackupLook::partly);
    EXPECT_EQ(backupRow(none).look, BackupLook::wrong);
}

}  // namespace
}  // namespace velto
