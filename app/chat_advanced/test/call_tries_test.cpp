/*
 * Pins the text form in which several descriptions travel together: ordered pairs of a kind and a
 * description, plain after BWTRIES1j: or zipped after BWTRIES1z:. The first test runs pick() over
 * good and broken texts along with the kind held so far; the second sends a record through
 * encode() and decode() and wraps a lone description.
 */
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_tries.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(CallTries, PicksTheDescriptionAndTheKindToAnswerIn) {
    struct Case {
        QString text;
        std::optional<QString> held;
        QString picked;
        std::optional<QString> heldAfter;
    };
    const QString zipped = CallTries::encode({{"lan", "L"}, {"relay", "R"}});
    // With no kind held, place in the record does not decide: in the second row relay comes first,
    // yet all is picked. Equal texts leave the first kind bearing them held, here x. A held kind
    // that the record lacks stays held while the text of all is picked, and an unreadable text
    // comes back whole.
    const std::vector<Case> cases = {
        {R"(BWTRIES1j:{"stun":"A","relay":"B"})", std::nullopt, "A", "stun"},
        {R"(BWTRIES1j:{"relay":"R","all":"X"})", std::nullopt, "X", "all"},
        {R"(BWTRIES1j:{"lan":"L"})", std::nullopt, "L", "lan"},
        {R"(BWTRIES1j:{"relay":"R","all":"X"})", QString("relay"), "R", "relay"},
        {R"(BWTRIES1j:{"relay":"R","all":"X"})", QString("stun"), "X", "stun"},
        {R"(BWTRIES1j:{"stun":7,"relay":"B"})", std::nullopt, "B", "relay"},
        {R"(BWTRIES1j:{"x":"same","all":"same"})", std::nullopt, "same", "x"},
        {zipped, std::nullopt, "R", "relay"},
        {"BWTRIES1z:not base64!", std::nullopt, "BWTRIES1z:not base64!", std::nullopt},
        {"BWTRIES1z:aGVsbG8=", std::nullopt, "BWTRIES1z:aGVsbG8=", std::nullopt},  // Base64, but not gzip
        {zipped.left(zipped.size() - 8), std::nullopt, zipped.left(zipped.size() - 8), std::nullopt},
        {"BWTRIES1j:[1,2]", std::nullopt, "BWTRIES1j:[1,2]", std::nullopt},
        {"v=0\r\n", QString("stun"), "v=0\r\n", "stun"},
    };
    for (const Case& c : cases) {
        std::optional<QString> held = c.held;
        EXPECT_EQ(CallTries::pick(c.text, held), c.picked) << c.text.toStdString();
        EXPECT_EQ(held, c.heldAfter) << c.text.toStdString();
    }
}

TEST(CallTries, RoundTripKeepsEntriesInOrderAndWrapsInTheHeldKind) {
    // The kinds stand out of alphabetical order, so a decode that sorted them would fail here.
    const CallTries::Record record = {{"relay", "R\r\nüñ"}, {"all", "X"}, {"stun", "S"}, {"lan", "L"}};
    const QString text = CallTries::encode(record);
    EXPECT_TRUE(text.startsWith(CallTries::zippedPrefix)) << text.toStdString();
    EXPECT_EQ(CallTries::decode(text), record);

    EXPECT_EQ(CallTries::wrap("v=0", std::nullopt), "v=0");
    const QString wrapped = CallTries::wrap("v=0", QString("stun"));
    EXPECT_TRUE(wrapped.startsWith(CallTries::zippedPrefix));
    EXPECT_EQ(CallTries::decode(wrapped), (CallTries::Record{{"stun", "v=0"}}));
}

}  // namespace
}  // namespace velto
