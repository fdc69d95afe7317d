/*
 * Checks the random values a host puts into a new session code, the text form of salts, and the
 * search for the root of a chain of exceptions. The minting test draws many payloads and holds
 * each to its pattern and decoded size, then judges the spread of the tokens over the whole run.
 */
#include "session_share/src/models/base64url.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/transport/host_session.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(HostSessionMinting, TokensSaltsAndKeysHaveTheirForm) {
    // The alphabet has 31 characters and leaves out I, L, O, 0 and 1, which are easily misread.
    const QRegularExpression tokenForm(QStringLiteral("^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}$"));
    // 32 bytes take 43 base64 characters and one padding sign. The salt keeps the sign and the key
    // below goes without it.
    const QRegularExpression saltForm(QStringLiteral("^[A-Za-z0-9_-]{43}=$"));
    const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QChar> seen;
    QSet<QString> tokens;
    for (int i = 0; i < 3000; ++i) {
        const SessionPayload code = HostSession::newPayload(QStringLiteral("1"), QStringLiteral("Ann"), QString(), 4000);
        ASSERT_TRUE(tokenForm.match(code.token).hasMatch()) << code.token.toStdString();
        ASSERT_TRUE(saltForm.match(code.salt).hasMatch()) << code.salt.toStdString();
        ASSERT_TRUE(keyForm.match(code.sessionKey).hasMatch()) << code.sessionKey.toStdString();
        ASSERT_EQ(ContactHasher::decodeSalt(code.salt).size(), ContactHasher::saltSize);
        ASSERT_EQ(base64url::decode(code.sessionKey)->size(), 32);
        for (QChar c : code.token) seen.insert(c);
        tokens.insert(code.token);
    }
    // 3000 tokens of 8 characters make 24,000 draws, about 774 for each of the 31 characters, so a
    // fair draw practically can't miss one.
    EXPECT_EQ(seen.size(), HostSession::tokenAlphabet.size());  // every character turns up
    EXPECT_GT(tokens.size(), 2990);
}

TEST(ContactHasher, SaltsReadBackAndBadTextFails) {
    const QByteArray salt = ContactHasher::newSalt();
    EXPECT_EQ(salt.size(), 32);
    EXPECT_EQ(ContactHasher::decodeSalt(ContactHasher::encodeSalt(salt)), salt);
    // The three characters stand for 63, 62 and 60, whose first 16 bits are ff ef. Text without
    // padding must therefore decode too.
    EXPECT_EQ(ContactHasher::decodeSalt(QStringLiteral("_-8")), QByteArray("\xff\xef", 2));
    // Plus and slash belong to the ordinary base64 alphabet, not the URL-safe one, and are refused
    // rather than converted.
    for (const char* bad : {"ab+c", "ab/c", "ab c", "abc!", "\xc3\xa9\x41\x41"})
        EXPECT_THROW(ContactHasher::decodeSalt(QString::fromUtf8(bad)), std::invalid_argument) << bad;
}

TEST(PairingException, TheInnermostCauseIsTheEndOfTheChain) {
    const auto root = std::make_exception_ptr(std::runtime_error("refused"));
    const auto middle = std::make_exception_ptr(PairingException(QStringLiteral("relay"), root));
    const auto outer = std::make_exception_ptr(PairingException(QStringLiteral("dial"), middle));
    // Exception pointers are equal only when they refer to the same exception object, so this
    // checks identity and not the message.
    EXPECT_EQ(PairingException::innermostCause(outer), root);
    const auto alone = std::make_exception_ptr(PairingException(QStringLiteral("alone")));
    // Where there is no cause to follow, the exception given is itself the answer, whether or not
    // it is a PairingException.
    EXPECT_EQ(PairingException::innermostCause(alone), alone);
    EXPECT_EQ(PairingException::innermostCause(root), root);
}

}  // namespace
}  // namespace velto
