// The join page as a guest meets it: a scanned QR code of a session closes it with the code,
// other scanned texts leave it scanning, the paste field joins with Enter or its button, and
// the page closes only once.
#include "session_share/src/ui/join_session_page.h"

#include "camera/fake/fake_cameras.h"
#include "navigator_window.h"
#include "qr_scan/src/qr_code.h"
#include "screen_probe.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeCameras;
using testing_support::NavigatorWindow;

// Expected results are compared with this exact text, so the tests that put spaces around it also
// prove that the page trims what it returns.
const QString sessionCode = QStringLiteral("mc1:eyJob3N0IjoiMTI3LjAuMC4xIn0");

// QBuffer writes straight into bytes, so the picture is encoded in memory, ready to be assigned to
// cameras.still.
QByteArray pngOf(const QString& text) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QrCode::of(text).image(6).save(&buffer, "PNG");
    return bytes;
}

class JoinSessionPageTest : public ::testing::Test {
protected:
    // done is kept apart from text because an empty text is a real result: a page left with Escape
    // ends with done true and text nullopt.
    struct Opened {
        bool done = false;
        std::optional<QString> text;
    };
    // Returns once the page exists, not when it has finished; callers wait on done for that. The
    // task and the test share the Opened, so it lives as long as either still needs it.
    std::shared_ptr<Opened> open() {
        auto opened = std::make_shared<Opened>();
        // The lambda captures nothing and takes its values as parameters: a coroutine frame keeps
        // copies of its parameters, while captures would be gone with the temporary lambda at the
        // first suspension.
        startTask(QStringLiteral("join page"), [](QWidget* context, std::shared_ptr<Opened> into) -> QCoro::Task<> {
            auto opening = openJoinSessionPage(context);
            // text is stored before done is set, so a test that has seen done can read the result.
            into->text = co_await opening;
            into->done = true;
        }(window.home, opened));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(probe.waitFor([&] { return page() != nullptr; }));
        return opened;
    }
    JoinSessionPage* page() const { return window.window.findChild<JoinSessionPage*>(); }

    // Declaration order matters: time and cameras are built before the window and destroyed after
    // it, and probe takes the address of a window that must already exist.
    VirtualTime time;
    FakeCameras cameras;
    NavigatorWindow window{QSize(420, 900)};
    ScreenProbe probe{&window.window};
};

TEST_F(JoinSessionPageTest, AScannedSessionCodeFinishesThePageAndOtherSitesKeepItScanning) {
    cameras.still = pngOf(QStringLiteral("https://example.com/somewhere?id=ABCDEFGHJKLMN1"));
    auto opened = open();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Camera preview"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows(QStringLiteral("Point the camera at the code on their screen.")));
    // Stills of another site's address are read and passed over.
    probe.waitFor([] { return false; }, 3s);
    // The predicate of the wait above is never true, so it serves as a 3 s pause in which the
    // scanner can read the still.
    EXPECT_FALSE(opened->done);
    ASSERT_TRUE(page());

    // The still changes under the same open page, which shows that the rejected address did not
    // stop the scanning.
    cameras.still = pngOf(QStringLiteral("  ") + sessionCode);
    ASSERT_TRUE(probe.waitFor([&] { return opened->done; }, 5s));
    EXPECT_EQ(opened->text, std::optional<QString>(sessionCode));
}

// Unlike the address in the previous test, this one ends the page, and it comes back whole rather
// than cut down to its last part.
TEST_F(JoinSessionPageTest, AScannedPublicPinIsTakenForTheOpener) {
    cameras.still = pngOf(QStringLiteral("https://velto.example/add/T4001"));
    auto opened = open();
    ASSERT_TRUE(probe.waitFor([&] { return opened->done; }, 5s));
    EXPECT_EQ(opened->text, std::optional<QString>(QStringLiteral("https://velto.example/add/T4001")));
}

TEST_F(JoinSessionPageTest, ThePasteFieldJoinsWithEnterOrItsButtonAndABlankOneDoesNothing) {
    cameras.devices.clear();  // no camera here: the page shows the camera's note
    auto opened = open();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("No camera was found on this computer.")); }))
        << probe.describe().toStdString();
    TextField* field = page()->field();
    // Nothing has clicked the field, so the page itself must have given it the focus.
    ASSERT_TRUE(probe.waitFor([&] { return QApplication::focusWidget() == field->input(); }));
    EXPECT_EQ(field->input()->accessibleName(), JoinSessionPage::pasteLabel);

    // Both ways of joining are tried on three spaces, and the page must still be open 200 ms
    // later.
    probe.type(JoinSessionPage::pasteLabel, QStringLiteral("   "));
    probe.press(Qt::Key_Return);
    probe.click(QStringLiteral("Join"), QAccessible::Button);
    probe.waitFor([] { return false; }, 200ms);
    EXPECT_FALSE(opened->done);

    field->input()->clear();
    probe.type(JoinSessionPage::pasteLabel, QStringLiteral(" ") + sessionCode + QStringLiteral(" "));
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(probe.waitFor([&] { return opened->done; }));
    EXPECT_EQ(opened->text, std::optional<QString>(sessionCode));

    // A second page covers the button alone. This text has no "mc1:" prefix and is still returned
    // as entered.
    auto byButton = open();
    page()->field()->input()->setText(QStringLiteral("ABCDEFGHJKLMN"));
    ASSERT_TRUE(probe.click(QStringLiteral("Join"), QAccessible::Button)) << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return byButton->done; }));
    EXPECT_EQ(byButton->text, std::optional<QString>(QStringLiteral("ABCDEFGHJKLMN")));
}

TEST_F(JoinSessionPageTest, ThePageFinishesOnceAndEscapeGoesBackWithNothing) {
    cameras.devices.clear();
    auto opened = open();
    JoinSessionPage* shown = page();
    // Three results arrive back to back, with no wait between them. The first must win, and the
    // later two must neither replace it nor finish the page again.
    shown->scanned(sessionCode);
    shown->scanned(QStringLiteral("mc1:another"));
    shown->finish(QStringLiteral("typed later"));
    ASSERT_TRUE(probe.waitFor([&] { return opened->done; }));
    EXPECT_EQ(opened->text, std::optional<QString>(sessionCode));

    auto back = open();
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return back->done; }));
    EXPECT_EQ(back->text, std::nullopt);
}

}  // namespace
}  // namespace velto
