#pragma once
// A host and its guests on the virtual clock whose contacts overlap in known ways, with a root
// navigator to open dialogs on and a probe that reads and presses what a member would.
//
//   Hosty: Zed, Amy, Cal, Dee and Nil (no number)
//   Ana:   Zed, and Amy whom she calls "Amy Ash"
//   Ben:   Zed and Cal
#include "navigator_window.h"
#include "screen_probe.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/ui/session_alerts.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_folds.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velto::testing_support {

class SessionContactsTest : public ::testing::Test {
protected:
    static QString hostCards() {
        return vcard({{"Zed", "+15550000000"}, {"Amy", "+15550000001"}, {"Cal", "+15550000002"}, {"Dee", "+15550000003"}}) +
               QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Nil\nEND:VCARD\n");
    }
    static QMap<QString, QString> cards() {
        return {{QStringLiteral("Hosty"), hostCards()},
                {QStringLiteral("Ana"), vcard({{"Zed", "+15550000000"}, {"Amy Ash", "+15550000001"}})},
                {QStringLiteral("Ben"), vcard({{"Zed", "+15550000000"}, {"Cal", "(555) 000-0002"}})}};
    }

    void SetUp() override {
        // Fold cards remember their state for the whole run: each test starts from the defaults.
        VeltoFolds::instance().set(QStringLiteral("session_share.contacts.mutual.v2"), true);
        VeltoFolds::instance().set(QStringLiteral("session_share.contacts.yours"), false);
        VeltoFolds::instance().set(QStringLiteral("session_share.contacts.shared"), false);
        VeltoFolds::instance().set(QStringLiteral("zavevid.session.people"), true);
    }
    void TearDown() override {
        SessionAlerts::instance().forget(SessionAlerts::instance().watched());
        window.closePages();
    }

    SessionController& host() { return *session.host; }
    // Guests share the names they gave their contacts.
    SessionController& join(const QString& name) {
        return session.join(name, name.toLower() + QStringLiteral("-device"), std::nullopt, true);
    }
    Participant seatOf(const SessionController& at, const QString& name) const {
        for (const Participant& one : at.participants())
            if (one.name == name) return one;
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    MutualContact mutualNamed(const QString& name) const {
        if (session.host->contacts().result())
            for (const MutualContact& contact : session.host->contacts().result()->mutual)
                if (contact.entry.name == name) return contact;
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    ContactEntry ownNamed(const QString& name) const {
        for (const ContactEntry& entry : session.host->contacts().ownEntries())
            if (entry.name == name) return entry;
        ADD_FAILURE() << name.toStdString();
        return {};
    }

    bool showsSoon(const QString& text) { return probe.waitFor([&] { return probe.shows(text); }); }
    bool bannerSoon(const QString& text) { return probe.waitFor([&] { return NotificationBar::showing(text); }); }
    void press(const QString& label) {
        ASSERT_TRUE(probe.waitFor([&] { return probe.widget(label, QAccessible::Button) != nullptr; }))
            << label.toStdString() << "\n" << probe.describe().toStdString();
        probe.click(label, QAccessible::Button);
        session.settle();
    }
    // The tick box of that name in the window, or null.
    QCheckBox* box(const QString& name) const {
        for (auto* one : window.window.findChildren<QCheckBox*>())
            if (one->accessibleName() == name && one->isVisible()) return one;
        return nullptr;
    }
    QPushButton* button(const QString& name) const {
        return qobject_cast<QPushButton*>(probe.widget(name, QAccessible::Button));
    }

    // Hosty and Mia are devices of one account and Bo has his own; nobody else has one.
    static InMemorySession::Prepare accounts() {
        return {.setup = [](const QString& name, SessionControllerSetup& setup) {
                    const qint64 userId = name == QLatin1String("Hosty") || name == QLatin1String("Mia") ? 7
                                          : name == QLatin1String("Bo")                                  ? 9
                                                                                                         : 0;
                    setup.accountIds = [userId] { return SessionAccountIds{.userId = userId}; };
                },
                .controller = {}};
    }

    InMemorySession session{cards(), false, accounts()};
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
};

}  // namespace velto::testing_support
