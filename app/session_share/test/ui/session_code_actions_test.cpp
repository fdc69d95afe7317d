// The code actions against the local test service: the link on the clipboard with its banner,
// the code itself when the short-link service is down, the share failure's words, the buttons
// disabled while a link is made, and the stacked layout at a large text scale.
#include "session_share/src/ui/session_code_actions.h"

#include "navigator_window.h"
#include "screen_probe.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_short_links.h"
#include "tests/support/test_service.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::NavigatorWindow;

// Kept apart from the payload because the copied link is checked against it too.
const QString sessionKey = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// Encoded anew on each call, so comparing the clipboard with it relies on equal payloads giving
// equal codes.
QString hostedCode() {
    SessionPayload payload;
    payload.host = QStringLiteral("192.168.1.4");
    payload.port = 4040;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    payload.token = QStringLiteral("ABCDEFGH");
    payload.hostName = QStringLiteral("Hosty");
    payload.countryCode = QStringLiteral("1");
    payload.sessionKey = sessionKey;
    return payload.encode();
}

class SessionCodeActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        // The service must have started first, as its address is needed here.
        links = std::make_unique<SessionShortLinks>(service.baseUrl(), 1s);
        // The clipboard outlives a single test. A known text shows whether an action wrote to it
        // or left it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // The actions on a page of their own, at that text scale.
    SessionCodeActions* show(double textScale = 1.0) {
        window.nav->open(PageRoute::of([this, textScale] {
            auto* page = new QWidget;
            ScreenSettings settings = ScreenSettings::app();
            settings.textScale = textScale;
            // The settings are attached to the page before the buttons are created on it, so they
            // are laid out at this scale from the start. Just the text scale differs from the
            // app's settings.
            ScreenSettings::provide(page, settings);
            auto* column = new QVBoxLayout(page);
            actions = new SessionCodeActions(hostedCode(), links.get(), page);
            column->addWidget(actions);
            column->addStretch();
            return page;
        }));
        EXPECT_TRUE(probe.waitFor([&] { return actions && actions->isVisible(); }));
        return actions;
    }
    // Asks what a screen reader would be told, which is separate from isEnabled(). A button
    // without an accessible interface counts as not disabled.
    bool disabledForReaders(QWidget* button) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        return face && face->state().disabled;
    }
    bool bannerSoon(const QString& text) { return probe.waitFor([&] { return NotificationBar::showing(text); }); }

    // The window is declared after the links and the service, so it is destroyed first, while the
    // pointer its buttons hold is still valid.
    VirtualTime time;
    TestService service;
    std::unique_ptr<SessionShortLinks> links;
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
    QPointer<SessionCodeActions> actions;
};

TEST_F(SessionCodeActionsTest, CopyLinkPutsTheLinkWithItsKeyOnTheClipboardAndIsBusyMeanwhile) {
    show();
    ASSERT_TRUE(probe.click(QStringLiteral("Copy link"), QAccessible::Button)) << probe.describe().toStdString();
    // Checked right after the click, before the event loop can finish the request. Both buttons
    // wait for the same link, so neither may start a second request.
    EXPECT_FALSE(actions->copyButton()->isEnabled());
    EXPECT_FALSE(actions->shareButton()->isEnabled());
    // The busy state shows on "Share" even though "Copy link" was pressed.
    EXPECT_TRUE(actions->shareButton()->isBusy());
    EXPECT_TRUE(disabledForReaders(actions->copyButton()));
    ASSERT_TRUE(probe.waitFor([&] { return !actions->isBusy(); }));
    const QString link = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(link.startsWith(service.baseUrl())) << link.toStdString();
    // The key comes after the "#". Browsers keep that part of an address to themselves, so it is
    // not sent to the server when the link is opened.
    EXPECT_TRUE(link.endsWith(QStringLiteral("#") + sessionKey)) << link.toStdString();
    EXPECT_TRUE(bannerSoon(QStringLiteral("Session link copied: ") + link));
    EXPECT_TRUE(actions->copyButton()->isEnabled());
    EXPECT_FALSE(actions->shareButton()->isBusy());

    ASSERT_TRUE(probe.click(QStringLiteral("Share"), QAccessible::Button));
    EXPECT_TRUE(bannerSoon(QStringLiteral("Link copied: ") + link));
    // The link made once is not asked for again.
    EXPECT_EQ(service.requestsTo("POST", "/JoinSession").size(), 1);
}

TEST_F(SessionCodeActionsTest, WithoutTheShortLinkServiceCopyGivesTheCodeAndShareSaysTheQrCodeStillWorks) {
    show();
    // The connection breaks without an answer. Copying can still help by giving the code itself,
    // and the banner has to say that it is not a link.
    service.injectFault("POST", "/JoinSession", ServiceFault::drop());
    ASSERT_TRUE(probe.click(QStringLiteral("Copy link"), QAccessible::Button));
    EXPECT_TRUE(bannerSoon(SessionShortLinks::unreachable + QStringLiteral(" The session code was copied instead.")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hostedCode());

    // Removes the dropped connection first, so the next request really gets the answer 429, the
    // HTTP status for too many requests.
    service.clearFaults();
    service.injectFault("POST", "/JoinSession", ServiceFault::answer(429));
    // "Copy link" has just put the code there, so the text is set back to show that a failed share
    // leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(probe.click(QStringLiteral("Share"), QAccessible::Button));
    // Different words from the first failure also show that the service was asked again and the
    // earlier result was not reused.
    EXPECT_TRUE(bannerSoon(SessionShortLinks::tooManyLinks + QStringLiteral(" The QR code still works.")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(actions->shareButton()->isEnabled());
}

TEST_F(SessionCodeActionsTest, TheButtonsStandSideBySideAndStackAtALargeTextScale) {
    struct Case {
        double scale;
        bool stacked;
    };
    // 1.29 and 1.3 lie on either side of the limit: the buttons stack from 1.3 on, that scale
    // included.
    for (const Case one : {Case{1.0, false}, Case{1.29, false}, Case{1.3, true}, Case{1.7, true}}) {
        SCOPED_TRACE(one.scale);
        show(one.scale);
        EXPECT_EQ(actions->isStacked(), one.stacked);
        const QRect copy = actions->copyButton()->geometry();
        const QRect share = actions->shareButton()->geometry();
        if (one.stacked) {
            EXPECT_EQ(copy.width(), share.width());
            // Stacked buttons take the whole width, which leaves long labels the most room.
            EXPECT_EQ(copy.width(), actions->width());
            EXPECT_LE(copy.bottom(), share.top());
        } else {
            EXPECT_EQ(copy.top(), share.top());
            EXPECT_LE(copy.right(), share.left());
            // An odd number of pixels can't be halved evenly, so the two widths may differ by one.
            EXPECT_NEAR(copy.width(), share.width(), 1);
        }
        // Closes the page before the next case opens its own at another scale.
        window.closePages();
    }
}

}  // namespace
}  // namespace velto
