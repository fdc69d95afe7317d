/*
 * Checks how free text is read as a session code or a short id, and how an invitation finds, cuts
 * and identifies the code it carries. The parse and search tests each walk a table of texts with
 * the result each must give, where nullopt means nothing was recognised. Codes for the search come
 * from a payload's encode(), so they are texts that really decode.
 */
#include "session_share/src/services/session_input.h"

#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_invites.h"

#include <gtest/gtest.h>
#include <vector>

namespace velto {
namespace {

// Has the form of a session key: parseSessionInput keeps it from a link's fragment, while "top" in
// the same place is thrown away.
const QString inputKey = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");

SessionPayload inputPayload(const QString& token = QStringLiteral("ABCDEFGH")) {
    SessionPayload payload;
    payload.host = QStringLiteral("192.168.1.4");
    payload.port = 4040;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    payload.token = token;
    payload.hostName = QStringLiteral("Hosty");
    payload.countryCode = QStringLiteral("1");
    payload.sessionKey = inputKey;
    return payload;
}

std::optional<SessionInput> mc1(const QString& code) { return Mc1Input{code}; }
std::optional<SessionInput> shortId(const QString& id, const QString& key = {}) { return ShortIdInput{id, key}; }

TEST(SessionInput, TellsCodesShortLinksAndIdsApart) {
    struct Case {
        QString text;
        std::optional<SessionInput> read;
    };
    // The ids have 13 letters or digits and come back in upper case; 12 or 14 characters, or a
    // hyphen among the 13, give nullopt. A code loses only the blanks around it, keeps its case
    // and is not decoded at this point, so mc1:whatever passes.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"  MC1:eyJ0Ijoi  ", mc1("MC1:eyJ0Ijoi")},
        {"mc1:whatever", mc1("mc1:whatever")},
        {"https://velto.one/j?join=abcdefghijklm", shortId("ABCDEFGHIJKLM")},
        {"https://velto.one/j?id=abcdefghijk12", shortId("ABCDEFGHIJK12")},
        {"https://velto.one/j?ID=ABCDEFGHIJK12", shortId("ABCDEFGHIJK12")},
        // The first of the three present decides.
        {"https://velto.one/j?id=short&join=abcdefghijklm", std::nullopt},
        {"https://velto.one/j?id=abcdefghijkl", std::nullopt},
        {"https://velto.one/abcdefghijklm", std::nullopt},
        {"https://velto.one/j?other=abcdefghijklm", std::nullopt},
        {"https://velto.one/j?id=abcdefghijklm#" + inputKey, shortId("ABCDEFGHIJKLM", inputKey)},
        // A fragment that is no session key is not kept.
        {"https://velto.one/j?id=abcdefghijklm#top", shortId("ABCDEFGHIJKLM")},
        {"abcdefghijklm", shortId("ABCDEFGHIJKLM")},
        {" ABCDEFGHIJK12 ", shortId("ABCDEFGHIJK12")},
        {"abcdefghijklmn", std::nullopt},
        {"abcdefghijkl", std::nullopt},
        {"abcdefghijk-m", std::nullopt},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.text.toStdString());
        EXPECT_EQ(parseSessionInput(one.text), one.read);
    }
}

TEST(SessionInput, FindsTheFirstCodeThatDecodesInAText) {
    const QString code = inputPayload().encode();
    // Only the token differs, which is enough for a second code, so the row with both shows which
    // one is picked.
    const QString other = inputPayload(QStringLiteral("HJKMNPQR")).encode();
    struct Case {
        QString text;
        std::optional<QString> found;
    };
    // code.mid(4) drops the four characters "mc1:" so that a prefix can be put back by hand. A
    // candidate that does not decode is passed over and the search goes on; the full stop after a
    // code is not taken into it.
    const std::vector<Case> cases = {
        {"Join my sharing session:\n" + code, code},
        {"no code here", std::nullopt},
        {"mc1:notacode then " + code, code},
        {code + " and " + other, code},
        // The pattern takes any case, but only a text that holds the prefix as written is read.
        {"MC1:" + code.mid(4), std::nullopt},
        {"see mc1:" + code.mid(4) + ".", code},
        {"mc1:", std::nullopt},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.text.toStdString());
        EXPECT_EQ(SessionInvites::codeIn(one.text), one.found);
    }
}

TEST(SessionInput, WithoutCutsTheFirstCodeOnly) {
    // The ends are trimmed after the cut, so the line break before the code goes too.
    EXPECT_EQ(SessionInvites::without(QStringLiteral("  Join:\nmc1:abc  "), QStringLiteral("mc1:abc")), "Join:");
    EXPECT_EQ(SessionInvites::without(QStringLiteral("mc1:abc mc1:abc"), QStringLiteral("mc1:abc")), "mc1:abc");
    EXPECT_EQ(SessionInvites::without(QStringLiteral(" nothing "), QStringLiteral("mc1:abc")), "nothing");
}

TEST(SessionInput, AnInvitationsClientIdDependsOnTheCodeAndThePerson) {
    const QString code = inputPayload().encode();
    // Derived rather than random: the same code and person give the same id again, so a repeated
    // send can be recognised. It is "si" plus 40 characters.
    const QString id = SessionInvites::clientIdFor(code, 22);
    EXPECT_EQ(id, SessionInvites::clientIdFor(code, 22));
    EXPECT_NE(id, SessionInvites::clientIdFor(code, 23));
    EXPECT_TRUE(id.startsWith(QLatin1String("si")));
    EXPECT_EQ(id.size(), 42);
    EXPECT_EQ(id, id.toLower());
}

}  // namespace
}  // namespace velto
