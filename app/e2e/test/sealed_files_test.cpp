/*
 * Tests the two sealed forms kept outside chat texts: password backups and files. Backups go
 * through VeltoE2e::backup and restore, then through the worker functions directly, where the
 * wiping of the caller's buffers can be seen. Files are sealed and opened whole, and
 * SealedFileStream is held against a one-piece seal made with the same key and nonce. Opening
 * reports failure as an empty optional, while sealing with a bad key throws.
 */
#include "e2e/src/velto_e2e.h"
#include "e2e/src/velto_e2e_files.h"
#include "e2e/src/crypto.h"
#include "e2e/src/integrity_labels.h"
#include "e2e/src/sealed_file_stream.h"
#include "e2e_fixtures.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using test::bodyOf;
using test::sealedWith;
using test::wait;

TEST(e2e_backup, OpensWithItsPasswordOnlyAndIsWrittenWithTwoMillionRounds) {
    const QByteArray bundle = R"({"identity":"x"})";
    const QString backup = wait(VeltoE2e::backup(bundle, QStringLiteral("pin 1234")));
    ASSERT_TRUE(backup.startsWith("BWBAK1 "));
    // The backup's own magic has to be passed, since bodyOf otherwise cuts off the one of sealed
    // texts.
    const Json body = bodyOf(backup, u"BWBAK1 ");
    EXPECT_EQ(json::integer(body, "r"), 2'000'000);
    EXPECT_EQ(VeltoE2e::unb64(json::text(body, "s"))->size(), 16);
    EXPECT_EQ(VeltoE2e::unb64(json::text(body, "n"))->size(), 12);
    EXPECT_FALSE(backup.contains('='));
    EXPECT_EQ(wait(VeltoE2e::restore(backup, QStringLiteral("pin 1234"))), bundle);
    EXPECT_EQ(wait(VeltoE2e::restore(backup, QStringLiteral("pin 1235"))), std::nullopt);
    Json changed = body;
    QString c = json::text(body, "c");
    // Swapping to A, or to B where A already stands, changes the character whatever it was. It
    // also stays valid base64, so the refusal comes from the authentication tag and not from
    // decoding.
    c[3] = c[3] == 'A' ? 'B' : 'A';
    changed["c"] = c.toStdString();
    EXPECT_EQ(wait(VeltoE2e::restore(sealedWith(changed, VeltoE2e::backupMagic), "pin 1234")), std::nullopt);
}

TEST(e2e_backup, RoundCountsOutsideTheRangeAreRefusedBeforeDeriving) {
    Json body = {{"v", 1}, {"r", 0}, {"s", "AAAAAAAAAAAAAAAAAAAAAA"}, {"n", "AAAAAAAAAAAAAAAA"}, {"c", "AAAAAAAAAAAAAAAAAAAAAA"}};
    // 999 is one below the accepted 1000. 1000.0 and "1000" have an accepted value but the wrong
    // JSON type: the count must be an integer.
    for (const Json& rounds : {Json(999), Json(10'000'001), Json(1000.0), Json("1000"), Json(-1)}) {
        body["r"] = rounds;
        // A new capture for each count, so a line written for an earlier one cannot satisfy the
        // check. The line is needed because restore gives the same nullopt for a bad count and for
        // a wrong password.
        DebugLineCapture lines;
        EXPECT_EQ(wait(VeltoE2e::restore(sealedWith(body, VeltoE2e::backupMagic), "pin")), std::nullopt);
        EXPECT_TRUE(lines.contains("rounds out of range")) << rounds.dump();
    }
    body["r"] = 1000;  // in range: derived, then fails to open
    DebugLineCapture lines;
    EXPECT_EQ(wait(VeltoE2e::restore(sealedWith(body, VeltoE2e::backupMagic), "pin")), std::nullopt);
    EXPECT_TRUE(lines.contains("wrong password")) << lines.lines().join("\n").toStdString();
    for (const QString& garbage : {QStringLiteral("BWBAK1 "), QStringLiteral("BWBAK1 !!"), QStringLiteral("BWE2E1 AA")})
        EXPECT_EQ(wait(VeltoE2e::restore(garbage, "pin")), std::nullopt);
}

// The password's bytes and the bundle are overwritten in the worker's hands once it is done, as
// the key is; a backup and a restore run exactly these workers.
TEST(e2e_backup, ItsWorkersWipeThePasswordAndTheBundleTheyHold) {
    const QByteArray salt(16, 's'), nonce(12, 'n'), plain(R"({"identity":"x"})");
    // Copies of their own, as a worker is given them: a wipe only lets go of bytes it shares.
    QByteArray bundle(plain.constData(), plain.size()), password("pin 1234");
    // The smallest accepted round count keeps the repeated derivations short.
    const QByteArray sealed = backupWorkers::seal(bundle, password, salt, nonce, VeltoE2e::minBackupRounds);
    EXPECT_EQ(bundle, QByteArray(plain.size(), '\0'));
    EXPECT_EQ(password, QByteArray(8, '\0'));
    for (const auto& [tried, opened] : {std::pair<QByteArray, std::optional<QByteArray>>{"pin 1234", plain},
                                        {"pin 1235", std::nullopt}}) {
        // Built from pointer and size to get bytes of its own; wiping them leaves `tried` readable
        // for the messages.
        QByteArray given(tried.constData(), tried.size());
        EXPECT_EQ(backupWorkers::open(given, salt, nonce, sealed, VeltoE2e::minBackupRounds), opened) << tried.constData();
        EXPECT_EQ(given, QByteArray(tried.size(), '\0')) << tried.constData();
    }
    QByteArray none("pin");
    // Zero rounds make the derivation throw, and the password must be wiped on that way out too.
    EXPECT_THROW(backupWorkers::open(none, salt, nonce, sealed, 0), E2eError);
    EXPECT_EQ(none, QByteArray(3, '\0'));
}

TEST(e2e_sealed_file, AddsThirtySixBytesAndOpensOnlyWhenWhole) {
    const SealedFile empty = wait(VeltoE2e::sealFile(QByteArray()));
    // 8 bytes of magic, 12 of nonce and 16 of tag, with no ciphertext between them. The key's 43
    // characters are 32 bytes in unpadded base64.
    EXPECT_EQ(empty.bytes.size(), 36);
    EXPECT_EQ(empty.key.size(), 43);
    EXPECT_TRUE(VeltoE2e::isSealedFile(empty.bytes));
    EXPECT_EQ(wait(VeltoE2e::openFile(empty.bytes, empty.key)), QByteArray());
    EXPECT_EQ(wait(VeltoE2e::openFile(empty.bytes.left(35), empty.key)), std::nullopt);
    QByteArray otherMagic = empty.bytes;
    otherMagic[6] = '2';
    EXPECT_EQ(wait(VeltoE2e::openFile(otherMagic, empty.key)), std::nullopt);
    // The beginning looks right, but 21 bytes are fewer than the 36 of the smallest sealed file.
    EXPECT_FALSE(VeltoE2e::isSealedFile("BWFILE1 and more text"));
    EXPECT_FALSE(VeltoE2e::isSealedFile("BWFILE"));

    const QByteArray body(100'000, 'z');
    const SealedFile file = wait(VeltoE2e::sealFile(body));
    EXPECT_EQ(file.bytes.size(), body.size() + 36);
    EXPECT_EQ(wait(VeltoE2e::openFile(file.bytes, file.key)), body);
    EXPECT_EQ(wait(VeltoE2e::openFile(file.bytes, empty.key)), std::nullopt);
    QByteArray flipped = file.bytes;
    // The ciphertext starts at byte 20, so byte 500 lies well inside it.
    flipped[500] = char(flipped[500] ^ 1);
    EXPECT_EQ(wait(VeltoE2e::openFile(flipped, file.key)), std::nullopt);
    EXPECT_EQ(wait(VeltoE2e::openFile(file.bytes, "not a key!")), std::nullopt);
}

TEST(e2e_sealed_file, OneKeySealsSeveralFilesUnderFreshNonces) {
    const QString key = VeltoE2e::newGroupKey().key;
    const QByteArray first = wait(VeltoE2e::sealFileWith("video", key));
    const QByteArray second = wait(VeltoE2e::sealFileWith("poster", key));
    // Bytes 8 to 19 hold the nonce, right after the magic. Under one key AES-GCM must not use a
    // nonce twice, so each call has to draw a new one.
    EXPECT_NE(first.mid(8, 12), second.mid(8, 12));
    EXPECT_EQ(wait(VeltoE2e::openFile(first, key)), QByteArray("video"));
    EXPECT_EQ(wait(VeltoE2e::openFile(second, key)), QByteArray("poster"));
    EXPECT_THROW(wait(VeltoE2e::sealFileWith("x", "!!")), E2eError);
    // This one is valid base64 but decodes to 5 bytes, not to a 32-byte key.
    EXPECT_THROW(wait(VeltoE2e::sealFileWith("x", VeltoE2e::b64("short"))), E2eError);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(e2e_sealed_stream, ReadInAnySlicesAndFromAnEarlierPlaceItIsTheSealedFileAndOpens) {
    for (const qsizetype length : {qsizetype(0), qsizetype(5), qsizetype(200000)}) {
        QByteArray plain(length, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which is no multiple of the 16-byte cipher block,
        // so a slice taken from the wrong block does not match by chance.
        for (qsizetype i = 0; i < length; ++i) plain[i] = char(i * 31 % 251);
        const QByteArray key = crypto::randomBytes(crypto::aesKeySize);
        const QByteArray nonce = crypto::randomBytes(crypto::nonceSize);
        // The stream gets this same key and nonce; with others the bytes could not be compared.
        const QByteArray whole =
            *crypto::gcmSeal(key, nonce, plain, labels::bytes(labels::file), VeltoE2e::fileMagic + nonce);

        SealedFileStream stream(plain, key, nonce);
        ASSERT_EQ(stream.size(), whole.size());
        QByteArray read;
        // The first slice ends inside the magic, the second runs from byte 3 over the nonce to
        // ciphertext byte 13, in the middle of a cipher block, and the last asks for more than is
        // left.
        for (qint64 slice : {qint64(3), qint64(30), qint64(70001), qint64(1 << 20)}) read += stream.read(slice);
        read += stream.readAll();
        EXPECT_EQ(read, whole) << length;
        // Back to a place inside the ciphertext, as a resent body reads it again.
        ASSERT_TRUE(stream.seek(qMin<qint64>(25, whole.size() - 1)));
        // Place 25 is ciphertext byte 5 of the long file, the first tag byte of the five-byte one
        // and a later tag byte of the empty one. The tag must come out right after a seek as well.
        EXPECT_EQ(stream.readAll(), whole.mid(qMin<qint64>(25, whole.size() - 1))) << length;

        const SealedUpload upload = sealedUploadOf(plain);
        const QByteArray sent = upload.open()->readAll();
        EXPECT_EQ(sent.size(), upload.size);
        // Opening the upload again must repeat the key and nonce, so that a second sending carries
        // the same bytes.
        EXPECT_EQ(sent, upload.open()->readAll());
        EXPECT_EQ(wait(VeltoE2e::openFile(sent, upload.key)), plain) << length;
    }
}

}  // namespace
}  // namespace velto
