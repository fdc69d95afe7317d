// The session flows' pages and questions: the join page with its camera note, the two choices,
// the name question, the leave and end questions, the exit dialog, the hosting dialog, the code
// actions side by side and stacked, and a chat line with its invitation card.
#include "gallery.h"
#include "gallery_helpers.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_invites.h"
#include "session_share/src/ui/join_session_page.h"
#include "session_share/src/ui/session_code_actions.h"
#include "session_share/src/ui/session_flows.h"
#include "session_share/src/ui/session_invite_card.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Fixed values keep the pages alike from run to run. The same encoded text feeds both the code
// actions and the invitation card, so a change here shows in both.
QString sampleCode() {
    SessionPayload payload;
    payload.host = QStringLiteral("192.168.1.23");
    payload.port = 40411;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    // The label in codeActions spells this token out again; change the two together.
    payload.token = QStringLiteral("K7QW2MPA");
    payload.hostName = QStringLiteral("Ana");
    payload.countryCode = QStringLiteral("1");
    payload.relay = true;
    payload.sessionKey = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    return payload.encode();
}

// Returns the frame itself and not a plain widget, because codeActions goes on adding to its body.
// The lines are fixed text, with no session behind them.
PageFrame* connectPage(QWidget* host) {
    auto* page = new PageFrame("Connect", host);
    for (const char* line : {"Mutual Connections (12)", "Ana, Ben and Cy", "Your contacts (Only visible to you)"}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}
QWidget* sample(QWidget* host) { return connectPage(host); }

// The code actions under a code, at that text scale.
QWidget* codeActions(QWidget* host, double textScale) {
    PageFrame* page = connectPage(host);
    // Works on a copy of the app's settings and changes only the text scale, so the other values
    // still follow the app and the app's own settings stay as they are.
    ScreenSettings settings = ScreenSettings::app();
    settings.textScale = textScale;
    // Provided on the page before the code actions are created inside it, so they are built with
    // the new scale already in place. The table uses 1.0 for the normal look and 1.3 for the
    // stacked one.
    ScreenSettings::provide(page, settings);
    auto* code = new QLabel(QStringLiteral("Session code: K7QW2MPA"), page->body());
    Theme::of(host).text.titleMedium.withColour(Theme::of(host).scheme.onSurface).applyTo(code);
    page->bodyLayout()->addWidget(code);
    page->bodyLayout()->addWidget(new SessionCodeActions(sampleCode(), nullptr, page->body()));
    // Collects the spare height below the actions, so they stay directly under the code.
    page->bodyLayout()->addStretch();
    return page;
}

// A received line with its invitation card under it.
QWidget* invitationLine(QWidget* host) {
    auto* page = new PageFrame("Ana", host);
    const Theme& theme = Theme::of(host);
    auto* earlier = new QLabel(QStringLiteral("Are you at the party yet?"), page->body());
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(earlier);
    page->bodyLayout()->addWidget(earlier);
    // The card is made from a whole message, the default lead, a line break and then the code, and
    // not from the bare code. It therefore also depends on forText finding the code within the
    // text.
    page->bodyLayout()->addWidget(SessionInviteCard::forText(SessionInvites::defaultLead + u'\n' + sampleCode(), page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// A signed-in member without a public name, for the name question.
void withoutName() {
    // A reference to the shared services, so the two functions set here stay in place for pages
    // opened later in the same run. A copy would leave the flow with the old ones.
    SessionFlowServices& services = sessionFlowServices();
    services.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 1, QStringLiteral("token"), {}}); };
    services.nickname = [] { return std::optional<QString>(QString()); };
}

}  // namespace

// Registers the pages as the constant is initialised. The questions are opened in the step and not
// in the maker, because each needs the finished page to open over. They are left unanswered, so
// the page shows the open question.
[[maybe_unused]] const bool sessionFlowsPages = gallery::addPages("session-flows", {
    {"join-page", [](QWidget* host) -> QWidget* { return new JoinSessionPage(host); }, gallery::windowHeight},
    {"choices-start", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askRememberConnections(page, true)); }},
    {"choices-join", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askRememberConnections(page, false)); }},
    {"name-question", sample, gallery::windowHeight,
     [](QWidget* page) {
         // Has to come before the flow starts, since ensureSessionName is given only the page and
         // takes the member from the shared services.
         withoutName();
         gallery::opening(ensureSessionName(page));
     }},
    {"leave-guest-session", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(session_questions::leaveGuest(page, QStringLiteral("Ben"))); }},
    {"leave-hosted-for-theirs", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(session_questions::leaveHostedFor(page, 2, QStringLiteral("Ben"))); }},
    {"still-hosting", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(session_questions::stillHosting(page, 3)); }},
    {"end-for-good", sample, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(session_questions::endForGood(page, {"Ann", "Bo", "Cy"})); }},
    {"leave-session", sample, gallery::windowHeight, [](QWidget* page) { gallery::opening(confirmLeaveSession(page)); }},
    {"code-actions", [](QWidget* host) { return codeActions(host, 1.0); }, gallery::windowHeight},
    {"code-actions-stacked", [](QWidget* host) { return codeActions(host, 1.3); }, gallery::windowHeight},
    {"invitation-card", invitationLine, gallery::windowHeight},
});
