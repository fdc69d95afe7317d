/*
 * Compares crypto::pbkdf2 with OpenSSL's own PBKDF2-HMAC-SHA256 and with one published vector, and
 * checks that it throws on round counts below one.
 */
#include "e2e/src/crypto.h"
#include "e2e/src/e2e_error.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace velto {
namespace {

// The reference derives aesKeySize bytes, so crypto::pbkdf2 must give a key of that length to
// match.
QByteArray openSslPbkdf2(const QByteArray& password, const QByteArray& salt, int rounds) {
    QByteArray key(crypto::aesKeySize, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     rounds, EVP_sha256(), int(key.size()),
                                     reinterpret_cast<unsigned char*>(key.data()));
    // An empty array cannot equal a derived key, so a failure inside OpenSSL shows up as a
    // mismatch.
    return ok == 1 ? key : QByteArray();
}

TEST(key_derivation, Pbkdf2GivesWhatOpenSslGives) {
    struct Case {
        QByteArray password;
        QByteArray salt;
        int rounds;
    };
    // Around HMAC's 64-byte block a password changes how it becomes the key.
    const Case cases[] = {
        {"passwd", "salt", 1},
        {"Password", "NaCl", 2},
        {"", "", 3},
        {QByteArray(64, 'k'), QByteArray(16, '\x01'), 1000},
        {QByteArray(65, 'k'), QByteArray(16, '\x02'), 1000},
        {QByteArray(300, '\xff'), QByteArray(100, 's'), 17},
        {QByteArray("p\xc3\xa4ssword"), QByteArray(16, '\0'), 4096},
    };
    // HMAC uses the 64-byte password as it stands, while those of 65 and 300 bytes are first
    // hashed to 32, so both ways are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.size());
        EXPECT_EQ(crypto::pbkdf2(c.password, c.salt, c.rounds), openSslPbkdf2(c.password, c.salt, c.rounds));
    }
    // RFC 7914's vector, its first 32 bytes.
    EXPECT_EQ(crypto::pbkdf2("passwd", "salt", 1).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
}

// One round is accepted above, so zero is the nearest refused count; the refusal is an exception,
// not an empty key.
TEST(key_derivation, Pbkdf2RefusesFewerThanOneRound) {
    EXPECT_THROW(crypto::pbkdf2("password", "salt", 0), E2eError);
    EXPECT_THROW(crypto::pbkdf2("password", "salt", -5), E2eError);
}

}  // namespace
}  // namespace velto
