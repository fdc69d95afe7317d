// Checks our sealed formats against a second implementation (Python's cryptography package):
// it opens what we seal, and we open what it seals.
#include "e2e/src/velto_e2e.h"
#include "e2e_fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using test::wait;

// Runs the helper script and returns what it printed, untrimmed, so expected texts have to match
// to the last character. A script that can't start, takes over 60 seconds or exits with an error
// records a failure with its error output and gives an empty string; the test goes on, and the
// caller's comparison then fails too.
QString python(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELTO_PYTHON), QStringList{QStringLiteral(VELTO_E2E_CROSS_CHECK)} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class e2e_cross_check : public ::testing::Test {
protected:
    LockSender sender = test::newSender(7, "101");
    DeviceKeyPair phone = DeviceKeyPair::generate();
    QString senderPublic = VeltoE2e::b64(sender.pair.publicKey());
};

TEST_F(e2e_cross_check, DirectForm) {
    // The accents and the emoji check that both sides encode text as UTF-8. The script prints
    // "verified" on a second line, so this one comparison covers both the text and the sender's
    // signature.
    const QString ours = VeltoE2e::lockText(QStringLiteral("Grüße 👋"), {{"201", phone.publicKey()}}, sender);
    EXPECT_EQ(python({"open-direct", ours, "201", phone.encode(), senderPublic}), QStringLiteral("Grüße 👋\nverified"));
    // The other direction: the script gets the phone's public key to seal for and the sender's
    // whole pair to sign with.
    const QString theirs = python({"seal-direct", QStringLiteral("from python ✓"), "201", VeltoE2e::b64(phone.publicKey()),
                                   "7", "101", sender.pair.encode()});
    EXPECT_EQ(VeltoE2e::unlockText(theirs, "201", phone), QStringLiteral("from python ✓"));
    EXPECT_TRUE(VeltoE2e::verifySender(theirs, sender.pair.publicKey()));
}

TEST_F(e2e_cross_check, GroupForm) {
    const NewGroupKey key = VeltoE2e::newGroupKey();
    const QString ours = VeltoE2e::lockGroup(QStringLiteral("group ✓"), 55, key.key, key.keyId, sender);
    EXPECT_EQ(python({"open-group", ours, key.key, senderPublic}), QStringLiteral("group ✓\nverified"));
    const QString theirs = python({"seal-group", "group from python", "55", key.key, key.keyId, "7", "101", sender.pair.encode()});
    EXPECT_EQ(VeltoE2e::unlockGroup(theirs, key.key), QStringLiteral("group from python"));
    EXPECT_TRUE(VeltoE2e::verifySender(theirs, sender.pair.publicKey()));
    // The key id is read from the sealed text without the group key.
    EXPECT_EQ(VeltoE2e::groupKeyOf(theirs)->keyId, key.keyId);
}

TEST_F(e2e_cross_check, BackupBothWaysAndTheLowestRoundCount) {
    const QString ours = wait(VeltoE2e::backup(R"({"identity":"ours"})", QStringLiteral("pässword")));
    EXPECT_EQ(python({"open-backup", ours, QStringLiteral("pässword")}), QStringLiteral(R"({"identity":"ours"})"));
    // The last argument is the round count, which the script uses in place of our default; restore
    // has to take it from the backup itself.
    const QString theirs = python({"make-backup", R"({"identity":"theirs"})", "pin", "1000"});
    EXPECT_EQ(wait(VeltoE2e::restore(theirs, "pin")), QByteArray(R"({"identity":"theirs"})"));
}

TEST_F(e2e_cross_check, SealedFile) {
    QTemporaryDir dir;
    const SealedFile ours = wait(VeltoE2e::sealFile("file body"));
    QFile out(dir.filePath("ours"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ours.bytes);
    // Closing flushes the buffered bytes; the script opens the file by name and could otherwise
    // find it empty.
    out.close();
    EXPECT_EQ(python({"open-file", out.fileName(), ours.key}), QStringLiteral("file body"));
    // A new group key serves as a random file key in base64, shared by the script and openFile.
    const QString key = VeltoE2e::newGroupKey().key;
    EXPECT_EQ(python({"seal-file", "python body", dir.filePath("theirs"), key}), QStringLiteral("sealed"));
    QFile in(dir.filePath("theirs"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(wait(VeltoE2e::openFile(in.readAll(), key)), QByteArray("python body"));
}

}  // namespace
}  // namespace velto
