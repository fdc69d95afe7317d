// The invitation card a chat line with a session code gets: its rest of the text, the panel a
// screen reader reads as one button with the host line, and no card for a code that does not
// decode.
#include "session_share/src/ui/session_invite_card.h"

#include "navigator_window.h"
#include "screen_probe.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_invites.h"

#include <QAccessible>
#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

using testing_support::NavigatorWindow;

// The name goes into the payload untouched, so a name of two blanks travels inside the code and it
// is up to the card to treat it as no name.
QString codeHostedBy(const QString& name) {
    SessionPayload payload;
    payload.host = QStringLiteral("127.0.0.1");
    payload.port = 4040;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    payload.token = QStringLiteral("ABCDEFGH");
    payload.hostName = name;
    payload.countryCode = QStringLiteral("1");
    payload.sessionKey = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    return payload.encode();
}

TEST(SessionInviteCard, ALineWithACodeGivesACardWithTheRestAndTheHost) {
    NavigatorWindow window;
    ScreenProbe probe(&window.window);
    // rest and hostLine are compared only when card is true; the rows without a card leave them
    // empty.
    struct Case {
        const char* name;
        QString text;
        bool card;
        QString rest;
        QString hostLine;
    };
    const QString code = codeHostedBy(QStringLiteral("Hosty"));
    // The expected rests are trimmed: two blanks before a lone code leave an empty rest, and
    // "Come: " before a code leaves "Come:". A host name of blanks gives an empty host line
    // instead of "Hosted by" with nothing after it.
    const std::vector<Case> cases = {
        {"the invitation", SessionInvites::defaultLead + u'\n' + code, true, SessionInvites::defaultLead,
         QStringLiteral("Hosted by Hosty")},
        {"a code alone", QStringLiteral("  ") + code, true, {}, QStringLiteral("Hosted by Hosty")},
        {"a host without a name", QStringLiteral("Come: ") + codeHostedBy(QStringLiteral("  ")), true,
         QStringLiteral("Come:"), {}},
        {"a code that does not decode", QStringLiteral("Join my sharing session:\nmc1:bm90IGEgY29kZQ"), false, {}, {}},
        {"no code", QStringLiteral("See you at six"), false, {}, {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // forText gives null when the text holds no usable code. The unique_ptr deletes the card
        // at the end of each pass, while its parent window, declared outside the loop, still
        // lives.
        std::unique_ptr<SessionInviteCard> card(SessionInviteCard::forText(one.text, window.home));
        ASSERT_EQ(card != nullptr, one.card);
        if (!card) continue;
        EXPECT_EQ(card->rest(), one.rest);
        EXPECT_EQ(card->hostLine(), one.hostLine);
        card->show();
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(card->panel());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->role(), QAccessible::Button);
        EXPECT_EQ(panel->text(QAccessible::Name), SessionInviteCard::joinLabel);
        EXPECT_EQ(panel->text(QAccessible::Description), one.hostLine);
        // This probe looks at the card alone, so text elsewhere in the window cannot satisfy the
        // check. With an empty rest, shows is expected to be false.
        ScreenProbe cardProbe(card.get());
        EXPECT_EQ(cardProbe.shows(one.rest), !one.rest.isEmpty());
    }
}

}  // namespace
}  // namespace velto
