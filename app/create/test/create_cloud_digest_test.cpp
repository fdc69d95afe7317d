// The digest that names a draft's media: known SHA-256 digests of the standard inputs, bytes
// added in pieces, and a file read in more than one buffer.
#include "create/src/create_cloud_digest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velto;

namespace {

// 251 is prime, so the pattern does not repeat in step with a buffer whose size is a power of two.
// A buffer that is skipped, repeated or swapped therefore changes the digest.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i % 251);
    return bytes;
}

struct Known {
    const char* name;
    QByteArray bytes;
    const char* digest;
};

// The "two blocks" input is 56 bytes: SHA-256 padding needs at least 9 more, which passes one
// 64-byte block and forces a second.
const std::vector<Known>& known() {
    static const std::vector<Known> cases = {
        {"nothing", QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Longer than the file read's buffer, and not a whole number of buffers.
        {"3 MiB and 17 bytes", patterned(3 * 1024 * 1024 + 17),
         "fe2aaf82bfa2ffec207a0c6fa7ce7d4af268d67e2672fdaec675f3f9b65d0854"},
    };
    return cases;
}

TEST(CreateCloudDigest, GivesTheKnownDigestsWholeInPiecesAndFromAFile) {
    QTemporaryDir dir;
    for (const Known& c : known()) {
        SCOPED_TRACE(c.name);
        CreateCloudDigest whole;
        whole.add(c.bytes);
        EXPECT_EQ(whole.hex(), QString::fromLatin1(c.digest));

        CreateCloudDigest pieces;
        // Pieces of 1000 bytes end inside 64-byte blocks, so bytes must be carried over between
        // calls. The last piece is cut to what is left, and for the empty input add is not called
        // at all.
        for (qsizetype at = 0; at < c.bytes.size(); at += 1000) pieces.add(QByteArrayView(c.bytes).sliced(at, std::min<qsizetype>(1000, c.bytes.size() - at)));
        EXPECT_EQ(pieces.hex(), QString::fromLatin1(c.digest));

        QFile file(QDir(dir.path()).filePath(QStringLiteral("media")));
        // The cases share one file name, so Truncate has to clear what the case before wrote.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        // Closing flushes the bytes before ofFile opens the same path.
        file.close();
        EXPECT_EQ(CreateCloudDigest::ofFile(file.fileName()), QString::fromLatin1(c.digest));
    }
}

TEST(CreateCloudDigest, AFileThatCannotBeReadThrows) {
    QTemporaryDir dir;
    // The folder is new and empty, so the name cannot exist.
    EXPECT_THROW(CreateCloudDigest::ofFile(QDir(dir.path()).filePath(QStringLiteral("missing"))), std::runtime_error);
}

}  // namespace
