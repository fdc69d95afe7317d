#pragma once
// What the session flow tests share: the test service program and client drivers on
// 127.0.0.1 as the other peers, and in this process a session holder whose controllers host
// and dial on 127.0.0.1 with contacts of their own, a root navigator for the flows' questions,
// and a probe that answers them as a member would.
#include "device_driver.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "service_process.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/services/transport/relay_endpoints.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_flows.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

#include <QHostAddress>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing_support {

inline QString sessionVcf(const char* name) {
    QFile file(QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

class SessionFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
        VeltoSessions::hooks.openTab = [this] { ++tabsOpened; };
        VeltoSessions::hooks.showBanner = [this](const QString& text, std::optional<VeltoSessions::BannerAction>) {
            NotificationBar::show(window.nav, text);
            return true;
        };
        SessionFlowServices& services = sessionFlowServices();
        services.sessions = [this]() -> VeltoSessions& { return holder; };
        services.account = [] { return std::optional<DeviceAccount>(); };
        services.meet = &RelayEndpoints::meet;
    }
    void TearDown() override {
        window.closePages();
        holder.end();
        probe.waitFor([] { return false; }, std::chrono::milliseconds(200));
        qunsetenv("VELTO_SERVICE_URL");
    }

    virtual SessionControllerSetup ownSetup() {
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Robin");
        setup.deviceId = QStringLiteral("robin-device");
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        setup.contactsFile = vcfSource(sessionVcf("session_guest2.vcf"));
        return setup;
    }

    // A driver with contacts of its own, ready for a session.
    std::unique_ptr<DeviceDriver> peer(const char* vcf = "session_host.vcf") {
        auto driver = std::make_unique<DeviceDriver>(service.baseUrl());
        if (!driver->ready()) {
            ADD_FAILURE() << driver->log();
            return nullptr;
        }
        driver->sessionContacts(QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(vcf));
        return driver;
    }
    static SessionOptions named(const QString& name) {
        SessionOptions options;
        options.name = name;
        return options;
    }

    // Runs a flow on the home page, as the page that started it.
    std::shared_ptr<Outcome<void>> run(QCoro::Task<> flow) { return watch(std::move(flow)); }

    SessionController* current() const { return holder.current(); }
    bool currentPhase(SessionPhase phase) const { return current() && current()->phase() == phase; }
    int presentCount() const {
        int present = 0;
        if (current())
            for (const Participant& one : current()->participants()) present += one.present ? 1 : 0;
        return present;
    }

    bool showsSoon(const QString& text) { return probe.waitFor([&] { return probe.shows(text); }); }
    bool bannerSoon(const QString& text, std::chrono::milliseconds within = std::chrono::seconds(5)) {
        return probe.waitFor([&] { return NotificationBar::showing(text); }, within);
    }
    void press(const QString& label) {
        ASSERT_TRUE(probe.waitFor([&] { return probe.widget(label, QAccessible::Button) != nullptr; }))
            << label.toStdString() << "\n" << probe.describe().toStdString();
        probe.click(label, QAccessible::Button);
    }
    // Answers the two choices with their confirm button ("Join" or "Start").
    void choose(const QString& confirm) {
        ASSERT_TRUE(showsSoon(QStringLiteral("Show the others my names for contacts we share")))
            << probe.describe().toStdString();
        press(confirm);
    }
    // Hosts here through the flow, until the session waits for guests with its code.
    void hostHere() {
        auto hosting = run(startHostingSession(window.home));
        choose(QStringLiteral("Start"));
        ASSERT_TRUE(probe.waitFor([&] { return current() && current()->code() && current()->hasLanHost(); },
                                  std::chrono::seconds(20)))
            << probe.describe().toStdString();
    }
    // A driver joins the session hosted here and is seen present.
    void joinHere(DeviceDriver& guest, const QString& name) {
        const QString code = current()->code()->encode();
        const int before = presentCount();
        guest.process().send(QStringLiteral("session_join ") +
                             QString::fromUtf8(json::dump(Json{{"code", code.toStdString()},
                                                              {"name", name.toStdString()},
                                                              {"lanAddress", "127.0.0.1"},
                                                              {"bind", "127.0.0.1"},
                                                              {"shareNames", false},
                                                              {"remember", false}})));
        ASSERT_TRUE(probe.waitFor([&] { return presentCount() > before; }, std::chrono::seconds(30)))
            << guest.log();
    }

    VirtualTime time;
    ServiceProcess service{VELTO_TEST_SERVICE};
    ScopedRestore<VeltoSessions::Hooks> hooks{VeltoSessions::hooks};
    ScopedRestore<SessionFlowServices> services{sessionFlowServices()};
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
    VeltoSessions holder{VeltoSessions::Setup{
        .controllerSetup = [this] { return ownSetup(); },
        .hostPin = [] { return QString(); },
        .history = [] { return nullptr; },
    }};
    int tabsOpened = 0;
};

}  // namespace velto::testing_support
