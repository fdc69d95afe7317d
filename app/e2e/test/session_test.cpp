/*
 * Tests the session between a hub and a member, from the handshake to single frames. Each side
 * starts a SessionHandshake, takes the other's public key and finishes into a SessionCipher, which
 * locks and unlocks frames in order. Sending and receiving are counted apart on each side, and a
 * cipher can be copied together with its counters, which the tests use to try a frame without
 * disturbing the link.
 */
#include "e2e/src/session_handshake.h"
#include "e2e/src/velto_e2e.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

struct Link {
    SessionCipher hub;
    SessionCipher member;
};

// Both ends start before either finishes, since finish needs the other's public key. The flag
// tells the ends apart, true for the hub; two equal flags would not give matching directions. The
// 87 characters are a 65-byte point in unpadded base64.
Link linkWith(const QString& hubSessionKey, const QString& memberSessionKey) {
    const SessionHandshake member = SessionHandshake::start();
    const SessionHandshake hub = SessionHandshake::start();
    EXPECT_EQ(member.publicKey().size(), 87);
    return {hub.finish(true, hubSessionKey, member.publicKey()), member.finish(false, memberSessionKey, hub.publicKey())};
}

TEST(e2e_session, BothDirectionsOpenInOrderWithTheSameSessionKey) {
    const QString key = SessionHandshake::newSessionKey();
    EXPECT_EQ(key.size(), 43);
    // The empty string stands for a link without a session key, which works as long as both ends
    // have none.
    for (const QString& sessionKey : {key, QString()}) {
        Link link = linkWith(sessionKey, sessionKey);
        const QString first = link.hub.lock(QStringLiteral("hello member"));
        // The counter has moved on, so equal texts give different frames. This second frame is not
        // delivered, and the member opens no later one from the hub here.
        EXPECT_NE(link.hub.lock(QStringLiteral("hello member")), first);
        EXPECT_EQ(link.member.unlock(first), QStringLiteral("hello member"));
        EXPECT_EQ(link.hub.unlock(link.member.lock(QStringLiteral("hello hub"))), QStringLiteral("hello hub"));
    }
}

TEST(e2e_session, FramesOpenOnlyUnderTheirOwnCounterAndDirection) {
    Link link = linkWith("", "");
    const QString zero = link.hub.lock("0");
    const QString one = link.hub.lock("1");
    // The frame sealed by the hub does not open with the hub's own receive key.
    SessionCipher hubCopy = link.hub;
    // The failed try uses up a receive counter of the copy; link.hub keeps its own.
    EXPECT_EQ(hubCopy.unlock(zero), std::nullopt);
    EXPECT_EQ(link.member.unlock(one), std::nullopt);   // counter 0 used up
    EXPECT_EQ(link.member.unlock(zero), std::nullopt);  // now counter 1: not retried under 0
    // Failed frames count too: `one` was tried under 0 and `zero` under 1, and even text that is
    // not base64 takes the next number. A frame lost or out of place therefore cannot be made up
    // for by trying again.
    EXPECT_EQ(link.member.received(), 2u);
    EXPECT_EQ(link.member.unlock("!!"), std::nullopt);
    EXPECT_EQ(link.member.received(), 3u);
}

TEST(e2e_session, FramesInUtf8SealAndOpenAsTheirTextsDo) {
    Link link = linkWith("", "");
    const QString text = QStringLiteral("{\"t\":\"message\",\"text\":\"hé ✓ 😀\"}");
    // Copied before the hub locks anything, so both ciphers seal under counter 0; a copy taken
    // afterwards would give another frame.
    SessionCipher asText = link.hub;
    const QByteArray sealed = link.hub.lockUtf8(text.toUtf8());
    EXPECT_EQ(QString::fromLatin1(sealed), asText.lock(text));
    EXPECT_EQ(link.hub.sent(), 1u);
    // Whatever the opened bytes are, the bytes come back exactly when the text does, as its UTF-8.
    const QByteArray odd[] = {
        "plain",        "",                 "\xEF\xBB\xBF{}",   QByteArray("a\0b", 3), "\xC0\x80", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xE2\x82",     "\x80",             "\xEF\xBF\xBE",        "\xEF\xB7\x90", "\xF0\x9F\x98\x80",
        "\xC3\xA9\xFF", "x\xE2\x9C\x93y",
    };
    for (const QByteArray& bytes : odd) {
        SessionCipher sending = link.hub;
        SessionCipher receiving = link.member;
        const QByteArray locked = sending.lockUtf8(bytes);
        SessionCipher asTextReceiving = receiving;
        const std::optional<QString> opened = asTextReceiving.unlock(QString::fromLatin1(locked));
        const std::optional<QByteArray> openedBytes = receiving.unlockUtf8(locked);
        ASSERT_EQ(openedBytes.has_value(), opened.has_value()) << bytes.toHex().toStdString();
        if (opened) {
            EXPECT_EQ(*openedBytes, opened->toUtf8()) << bytes.toHex().toStdString();
        }
        EXPECT_EQ(receiving.received(), asTextReceiving.received());
    }
    SessionCipher receiving = link.member;
    EXPECT_EQ(receiving.unlockUtf8("!!"), std::nullopt);
    // As with unlock, input that does not decode still uses up a counter.
    EXPECT_EQ(receiving.received(), 1u);
}

TEST(e2e_session, DifferentSessionKeysOpenNothing) {
    const QString key = SessionHandshake::newSessionKey();
    for (const auto& [hubKey, memberKey] : std::vector<std::pair<QString, QString>>{
             {key, SessionHandshake::newSessionKey()}, {key, QString()}, {QString(), key}}) {
        Link link = linkWith(hubKey, memberKey);
        // The handshake itself finishes without complaint on both sides; a differing or one-sided
        // session key shows only when the first frame fails to open.
        EXPECT_EQ(link.member.unlock(link.hub.lock("x")), std::nullopt);
    }
}

TEST(e2e_session, FinishRefusesKeysThatAreNoPoints) {
    const SessionHandshake hub = SessionHandshake::start();
    QByteArray offCurve = SessionHandshake::start().pair().publicKey();
    // Byte 64 is the last byte of y, so the point keeps its length and x but leaves the curve.
    offCurve[64] = char(offCurve[64] ^ 1);
    for (const QString& peer : {QStringLiteral("not base64!"), VeltoE2e::b64(offCurve), QString()}) {
        try {
            hub.finish(true, "", peer);
            // Reached only when finish did not throw.
            ADD_FAILURE() << peer.toStdString();
        } catch (const E2eError& error) {
            EXPECT_EQ(error.sentence(), QStringLiteral("Not a public key."));
        }
    }
}

}  // namespace
}  // namespace velto
