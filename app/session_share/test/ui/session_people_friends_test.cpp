// Asking a person of the session to be friends and ending a friendship from their row: the
// written request reaches the other device, its answer turns the row into a friend's, and
// unfriending ends it on the service and here.
#include "session_share/src/ui/session_people.h"

#include "navigator_window.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/ui/session_alerts.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_folds.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace velto {
namespace {

using namespace testing_support;

// Hosty and Bo have accounts of their own, Cy has none; each keeps the people met in sessions
// in its own preferences and asks a friends service that notes what it was asked.
class SessionPeopleFriendsTest : public ::testing::Test {
protected:
    // rowOf finds only rows that are visible in the section, so the fold is set before any test
    // builds the section.
    void SetUp() override { VeltoFolds::instance().set(SessionPeopleSection::foldKey, true); }
    // The section holds a pointer to the host's controller, so it goes before the session does.
    // Deleting is harmless when open() was never called, as the QPointer is then null.
    // SessionAlerts is a singleton that outlives the test, so what it still watches is dropped
    // here.
    void TearDown() override {
        delete people;
        SessionAlerts::instance().forget(SessionAlerts::instance().watched());
        window.closePages();
    }

    // Builds the hook that equips each person's controller by name. It stores into prefs and
    // trusted and hands out pointers to what they own, so these must exist before the session is
    // made and outlast it.
    InMemorySession::Prepare prepare() {
        return {.setup =
                    [this](const QString& name, SessionControllerSetup& setup) {
                        // 7 for Hosty, 9 for Bo and 0 for Cy, where 0 stands for no account. These
                        // ids decide who becomes friends on meeting, and 9 is what the service is
                        // asked to remove.
                        const qint64 id = name == QLatin1String("Hosty") ? 7 : name == QLatin1String("Bo") ? 9 : 0;
                        // One file for each person, such as Cy.json, so that nobody sees the
                        // people another one has met.
                        prefs[name] = std::make_unique<Preferences>(dir.filePath(name + QStringLiteral(".json")));
                        trusted[name] = std::make_unique<TrustedContacts>(*prefs[name]);
                        setup.accountIds = [id] { return SessionAccountIds{.userId = id}; };
                        setup.trusted = trusted[name].get();
                        // confirmMutual says yes to every id, so two people with accounts become
                        // friends without a real service. remove only notes the id it was given.
                        setup.friendships = std::make_shared<Zavevidhips>(Zavevidhips::Services{
                            .ownUserId = [id] { return id; },
                            .confirmMutual = [](qint64) -> QCoro::Task<bool> { co_return true; },
                            .remove = [this](qint64 userId) -> QCoro::Task<> {
                                removed.append(userId);
                                co_return;
                            },
                            .contacts = trusted[name].get()});
                    },
                .controller = {}};
    }

    // The device id comes from the name, "Cy" giving "cy-device", so different names join as
    // different devices.
    SessionController& join(const QString& name) { return session.join(name, name.toLower() + QStringLiteral("-device")); }
    // Called after the others have joined; the section then shows the host's view, and settle lets
    // pending work finish before the first check.
    void open() {
        people = new SessionPeopleSection(session.host.get(), window.home);
        people->resize(380, 600);
        people->show();
        session.settle();
    }
    // The row of that person: its description and its buttons.
    QWidget* rowOf(const QString& name) const {
        // A label may carry the same accessible name as its row; asking for a layout picks the row
        // itself. The search runs anew on each call, so no test keeps a pointer to a row that an
        // update may replace.
        for (QWidget* one : people->findChildren<QWidget*>())
            if (one->accessibleName() == name && one->isVisibleTo(people) && one->layout()) return one;
        return nullptr;
    }
    // Empty when there is no such row, so it can be polled before the row appears.
    QStringList buttonsOf(const QString& name) const {
        QStringList names;
        if (QWidget* row = rowOf(name))
            for (auto* button : row->findChildren<QToolButton*>()) names.append(button->accessibleName());
        return names;
    }
    QString subtitleOf(const QString& name) const {
        QWidget* row = rowOf(name);
        return row ? row->accessibleDescription() : QString();
    }
    void pressIn(const QString& name, const QString& button) {
        // The button may come only after a message from the other side, hence the wait. A failure
        // here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(probe.waitFor([&] { return buttonsOf(name).contains(button); })) << buttonsOf(name).join(',').toStdString();
        for (auto* one : rowOf(name)->findChildren<QToolButton*>())
            if (one->accessibleName() == button) one->click();
        session.settle();
    }
    // A dialog's button: the rows' buttons are tool buttons of the same names.
    QPushButton* dialogButton(const QString& label) const {
        // Looks through the whole window, because a dialog lies outside the people section. Only
        // push buttons are taken, so "Unfriend" in a dialog is not mixed up with the tool button
        // in the row.
        for (auto* one : window.window.findChildren<QPushButton*>())
            if (one->isVisible() && (one->text() == label || one->accessibleName() == label)) return one;
        return nullptr;
    }
    void press(const QString& label) {
        ASSERT_TRUE(probe.waitFor([&] { return dialogButton(label) != nullptr; }))
            << label.toStdString() << "\n" << probe.describe().toStdString();
        dialogButton(label)->click();
        session.settle();
    }
    bool bannerSoon(const QString& text) { return probe.waitFor([&] { return NotificationBar::showing(text); }); }

    // The order of these members matters: session is built after the maps its hook fills and, as
    // members are destroyed in reverse, goes before them. trusted likewise goes before the prefs
    // it is built on.
    QTemporaryDir dir;
    std::map<QString, std::unique_ptr<Preferences>> prefs;
    std::map<QString, std::unique_ptr<TrustedContacts>> trusted;
    QList<qint64> removed;
    InMemorySession session{{}, false, prepare()};
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
    QPointer<SessionPeopleSection> people;
    // Puts the alert hooks back after each test, whatever was changed in them.
    ScopedRestore<SessionAlerts::Hooks> alertHooks{SessionAlerts::hooks};
};

TEST_F(SessionPeopleFriendsTest, AddFriendSendsTheRequestAndTheAnswerMakesAFriend) {
    SessionController& cy = join("Cy");
    open();
    // Cy has no account, so no friendship came about on meeting and the row offers to ask for one.
    EXPECT_EQ(buttonsOf("Cy"), (QStringList{"Add friend", "Poke Cy"}));
    pressIn("Cy", "Add friend");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Velto One friend request to Cy"); }));
    press("Send request");
    EXPECT_TRUE(bannerSoon("Asked Cy to be your Velto One friend."));
    // The request is read from Cy's own controller, which proves that it crossed the session and
    // was not just noted on the host's side.
    ASSERT_TRUE(cy.friendships().friendRequest());
    EXPECT_EQ(cy.friendships().friendRequest()->name, "Hosty");
    EXPECT_EQ(cy.friendships().friendRequest()->text, "Be my Velto One friend?");

    // The other device has no window here, so its answer is given directly on the controller.
    cy.friendships().answerFriendRequest(true);
    session.settle();
    ASSERT_TRUE(probe.waitFor([&] { return buttonsOf("Cy").contains("Unfriend"); })) << buttonsOf("Cy").join(',').toStdString();
    EXPECT_EQ(subtitleOf("Cy").toStdString(), "1 Mutual connection · Velto One friend");
}

TEST_F(SessionPeopleFriendsTest, UnfriendingEndsTheFriendshipOnTheServiceAndInTheRow) {
    join("Bo");
    open();
    // Two members with accounts became friends as they met.
    ASSERT_TRUE(probe.waitFor([&] { return buttonsOf("Bo").contains("Unfriend"); })) << buttonsOf("Bo").join(',').toStdString();
    // This presses the tool button in the row; the next line presses the push button of the same
    // name in the question that follows.
    pressIn("Bo", "Unfriend");
    press("Unfriend");
    EXPECT_TRUE(bannerSoon("Bo is no longer a friend."));
    // Exactly one removal, with Bo's id 9 and not the host's own 7.
    EXPECT_EQ(removed, QList<qint64>{9});
    ASSERT_TRUE(probe.waitFor([&] { return buttonsOf("Bo").contains("Add friend"); })) << buttonsOf("Bo").join(',').toStdString();
    // The row could change while the controller still held the friendship, so the controller is
    // asked as well. Bo is the only one who joined and thus the first participant.
    EXPECT_FALSE(session.host->friendships().isFriend(session.host->participants().first()));
}

}  // namespace
}  // namespace velto
