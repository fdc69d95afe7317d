/*
 * Checks the session code, a prefix followed by base64url-coded JSON, from both ends. Payloads are
 * encoded and the JSON inside is inspected, and hand-written JSON is wrapped into codes and
 * decoded. Two helpers convert between raw JSON and a code, which lets the tests try bodies the
 * encoder would not write. One fully filled payload is the starting point for most of the others,
 * which alter a copy or damage its code.
 */
#include "session_share/src/models/session_payload.h"

#include "platform/src/json.h"
#include "session_share/src/models/base64url.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

QString codeOf(const QByteArray& json) { return SessionPayload::prefix + base64url::encodePadded(json); }

// A code that fails to decode is recorded as a test failure, but the helper carries on and returns
// a null value, because a fatal ASSERT can only be used in a function returning void.
Json jsonOf(const QString& code) {
    auto bytes = base64url::decode(code.mid(SessionPayload::prefix.size()));
    EXPECT_TRUE(bytes);
    return json::parse(bytes.value_or(QByteArray())).value_or(Json());
}

// The values differ from what decoding fills in for missing keys, such as 44 against the default
// country code "1", so a field lost on the way shows up in a round trip. The name has characters
// of several UTF-8 bytes. The salt is padded and the session key is not: 32 bytes make 44
// characters with padding and 43 without.
SessionPayload everyField() {
    SessionPayload payload;
    payload.host = QStringLiteral("192.168.1.20");
    payload.port = 40123;
    payload.salt = base64url::encodePadded(QByteArray(32, '\x7f'));
    payload.token = QStringLiteral("ABCD2345");
    payload.hostName = QStringLiteral("Zoë “Z” Ł");
    payload.countryCode = QStringLiteral("44");
    payload.publicHost = QStringLiteral("203.0.113.9");
    payload.relay = true;
    payload.locked = true;
    payload.hostPin = QStringLiteral("PIN123");
    payload.sessionKey = base64url::encodeUnpadded(QByteArray(32, '\x01'));
    return payload;
}

TEST(SessionPayload, WritesOnlyTheKeysItHasInTableOrder) {
    SessionPayload bare = everyField();
    bare.publicHost.clear();
    bare.relay = false;
    bare.locked = false;
    bare.hostPin.clear();
    bare.sessionKey.clear();
    const QString code = bare.encode();
    EXPECT_TRUE(code.startsWith(QStringLiteral("mc1:")));
    EXPECT_FALSE(code.contains(QLatin1Char(' ')));
    // Comparing the whole text proves both the order and the absence of the five cleared fields; a
    // leftover "r":0 would fail here.
    EXPECT_EQ(json::dump(jsonOf(code)),
              QByteArray(R"({"h":"192.168.1.20","p":40123,"s":")") + bare.salt.toUtf8() +
                  R"(","t":"ABCD2345","n":"Zoë “Z” Ł","c":"44"})");

    const Json full = jsonOf(everyField().encode());
    QStringList keys;
    for (auto it = full.begin(); it != full.end(); ++it) keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, QStringList({"h", "p", "s", "t", "n", "c", "w", "r", "k", "i", "e"}));
    // Flags have to go out as the integer 1, because the decoder reads true as not set.
    EXPECT_TRUE(full["r"].is_number_integer());
    EXPECT_EQ(full["r"], 1);
    EXPECT_EQ(full["k"], 1);
}

TEST(SessionPayload, RoundTripsEveryField) {
    const SessionPayload payload = everyField();
    EXPECT_EQ(SessionPayload::tryDecode(payload.encode()), payload);
    // A default payload must still write its host, port and token keys, since a code lacking any
    // of them is refused.
    SessionPayload empty;
    EXPECT_EQ(SessionPayload::tryDecode(empty.encode()), empty);
}

TEST(SessionPayload, DecodesWithDefaults) {
    auto payload = SessionPayload::tryDecode(codeOf(R"({"h":"10.0.0.2","p":5,"s":"salt","t":"TOKEN"})"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->host, "10.0.0.2");
    EXPECT_EQ(payload->port, 5);
    EXPECT_EQ(payload->salt, "salt");
    EXPECT_EQ(payload->token, "TOKEN");
    EXPECT_EQ(payload->hostName, "Velto member");
    EXPECT_EQ(payload->countryCode, "1");
    EXPECT_FALSE(payload->relay);
    EXPECT_FALSE(payload->locked);
    EXPECT_EQ(payload->publicHost, "");
    EXPECT_EQ(payload->hostPin, "");
    EXPECT_EQ(payload->sessionKey, "");
}

TEST(SessionPayload, ReadsFlagsOnlyFromTheNumberOne) {
    // The value is raw JSON pasted into the body, so the quoted 1 is a text and not a number. 1.0
    // counts as one, and every other value leaves the flag off without the code being refused.
    struct Case {
        const char* value;
        bool set;
    };
    for (const Case& c : {Case{"1", true}, Case{"1.0", true}, Case{"true", false}, Case{"\"1\"", false},
                          Case{"2", false}, Case{"0", false}, Case{"null", false}}) {
        const QByteArray body = QByteArray(R"({"h":"","p":1,"s":"","t":"T","r":)") + c.value + R"(,"k":)" +
                                c.value + "}";
        auto payload = SessionPayload::tryDecode(codeOf(body));
        ASSERT_TRUE(payload) << c.value;
        EXPECT_EQ(payload->relay, c.set) << c.value;
        EXPECT_EQ(payload->locked, c.set) << c.value;
    }
}

TEST(SessionPayload, GivesNoneForWhatIsNoCode) {
    const QString good = everyField().encode();
    // Each bad body departs from a valid one in a single respect. Optional keys may be absent, but
    // a wrong type in n, c, w, i or e still refuses the whole code. Port 70000 is above the 65535
    // limit of a port number, and 1.5 is no whole number. In the case with the star, characters 4
    // to 13 are kept, number 14 is replaced and the rest follows from 15, so the length stays
    // right and only the alphabet is broken.
    const QStringList texts = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("MC1:") + good.mid(4),
        QStringLiteral("mc2:") + good.mid(4),
        QStringLiteral("mc1:"),
        QStringLiteral("mc1:!!!!"),
        QStringLiteral("mc1:") + good.mid(4, 10) + QStringLiteral("*") + good.mid(15),
        codeOf("not json"),
        codeOf("[1,2]"),
        codeOf("\"text\""),
        codeOf("{\"h\":\"\",\"p\":1,\"s\":\"\",\"t\":\"\xff\xfe\"}"),
        codeOf(R"({"h":"","p":1,"s":""})"),
        codeOf(R"({"p":1,"s":"","t":"T"})"),
        codeOf(R"({"h":"","s":"","t":"T"})"),
        codeOf(R"({"h":"","p":"1","s":"","t":"T"})"),
        codeOf(R"({"h":"","p":1.5,"s":"","t":"T"})"),
        codeOf(R"({"h":"","p":70000,"s":"","t":"T"})"),
        codeOf(R"({"h":5,"p":1,"s":"","t":"T"})"),
        codeOf(R"({"h":"","p":1,"s":null,"t":"T"})"),
        codeOf(R"({"h":"","p":1,"s":"","t":"T","n":7})"),
        codeOf(R"({"h":"","p":1,"s":"","t":"T","c":1})"),
        codeOf(R"({"h":"","p":1,"s":"","t":"T","w":false})"),
        codeOf(R"({"h":"","p":1,"s":"","t":"T","i":[]})"),
        codeOf(R"({"h":"","p":1,"s":"","t":"T","e":{}})"),
    };
    for (const QString& text : texts) EXPECT_FALSE(SessionPayload::tryDecode(text)) << text.toStdString();
}

TEST(SessionPayload, IgnoresBlanksAroundACode) {
    const SessionPayload payload = everyField();
    EXPECT_EQ(SessionPayload::tryDecode(QStringLiteral(" \n\t") + payload.encode() + QStringLiteral("  \r\n")),
              payload);
}

TEST(SessionPayload, CopyWithReplacesOnlyWhatIsGiven) {
    const SessionPayload payload = everyField();
    EXPECT_EQ(payload.copyWith({}), payload);
    // An empty host and a false relay are values that were given, so they replace the old ones and
    // are not taken as "leave unchanged". Comparing whole payloads also shows that the fields not
    // named keep their values.
    const SessionPayload copy = payload.copyWith(
        {.host = QString(), .relay = false, .hostPin = QStringLiteral("NEWPIN"), .token = QStringLiteral("ZZZZ9999")});
    SessionPayload expected = payload;
    expected.host.clear();
    expected.relay = false;
    expected.hostPin = QStringLiteral("NEWPIN");
    expected.token = QStringLiteral("ZZZZ9999");
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(payload.copyWith({.publicHost = QStringLiteral("x"), .locked = false}).publicHost, "x");
    // The printed form has only the address, port and host name; the token, salt and session key
    // stay out of it.
    EXPECT_EQ(payload.toString(), QStringLiteral("SessionPayload(192.168.1.20:40123, host=Zoë “Z” Ł)"));
}

}  // namespace
}  // namespace velto
