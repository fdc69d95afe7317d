#pragma once
// What the session screen tests share: a host with guests on in-memory links and the virtual
// clock, a root navigator to open dialogs on, a probe that reads and presses what a member
// would, and a fake sound player whose calls land, with the vibrations, in one log.
#include "navigator_window.h"
#include "platform/src/haptics.h"
#include "screen_probe.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/ui/session_alerts.h"
#include "session_share/src/ui/session_chime.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velto::testing_support {

struct ChimeLog {
    QStringList events;
    bool failing = false;
};

class FakeChimePlayer : public ChimePlayer {
public:
    explicit FakeChimePlayer(std::shared_ptr<ChimeLog> log) : log_(std::move(log)) {}
    void stop() override { log_->events.append(QStringLiteral("stop")); }
    void play(const QString& asset) override {
        if (log_->failing) throw std::runtime_error("no output");
        log_->events.append(QStringLiteral("play ") + asset);
    }

private:
    std::shared_ptr<ChimeLog> log_;
};

class SessionScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SessionChime::instance().usePlayer(std::make_unique<FakeChimePlayer>(chimes));
        Haptics::hooks.vibrate = [log = chimes] { log->events.append(QStringLiteral("vibrate")); };
    }
    void TearDown() override {
        SessionAlerts::instance().forget(SessionAlerts::instance().watched());
        window.closePages();
    }

    SessionController& host() { return *session.host; }
    SessionController& join(const QString& name) { return session.join(name, name.toLower() + QStringLiteral("-device")); }
    Participant seatOf(const SessionController& at, const QString& name) const {
        for (const Participant& one : at.participants())
            if (one.name == name) return one;
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    void poke(SessionController& from, const QString& text, const QString& to = {}) {
        std::optional<Participant> target;
        if (!to.isEmpty()) target = seatOf(from, to);
        from.pokes().sendMessage(text, target ? &*target : nullptr);
        session.settle();
    }

    bool showsSoon(const QString& text) { return probe.waitFor([&] { return probe.shows(text); }); }
    bool goneSoon(const QString& text) { return probe.waitFor([&] { return !probe.shows(text); }); }
    // Presses the visible button of that label, once it shows.
    void press(const QString& label) {
        ASSERT_TRUE(probe.waitFor([&] { return probe.widget(label, QAccessible::Button) != nullptr; }))
            << label.toStdString() << "\n" << probe.describe().toStdString();
        probe.click(label, QAccessible::Button);
        session.settle();
    }
    bool bannerSoon(const QString& text) {
        return probe.waitFor([&] { return NotificationBar::showing(text); });
    }

    // Hosty and Mia are devices of one account, Bo has an account of his own; nobody else does.
    static InMemorySession::Prepare accounts() {
        return {.setup = [](const QString& name, SessionControllerSetup& setup) {
            const qint64 userId = name == QLatin1String("Hosty") || name == QLatin1String("Mia") ? 7
                                  : name == QLatin1String("Bo")                                  ? 9
                                                                                                 : 0;
            setup.accountIds = [userId] { return SessionAccountIds{.userId = userId}; };
        },
                .controller = {}};
    }

    InMemorySession session{{}, false, accounts()};
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
    std::shared_ptr<ChimeLog> chimes = std::make_shared<ChimeLog>();
    ScopedRestore<Haptics::Hooks> haptics{Haptics::hooks};
    ScopedRestore<SessionAlerts::Hooks> alertHooks{SessionAlerts::hooks};
};

}  // namespace velto::testing_support
