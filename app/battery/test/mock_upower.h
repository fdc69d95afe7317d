#pragma once
// python3-dbusmock's UPower template on the private system bus of private_system_bus.sh, and
// the display device's properties the test sets.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace velto::testing_support {

class MockUPower {
public:
    MockUPower() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
                        QStringLiteral("upower")});
        QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
        // QProcess::start does not wait for the service, so its name on the bus serves as the sign
        // that it is ready, for up to ten seconds.
        started = QTest::qWaitFor([&] { return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")).value(); }, 10000);
    }
    ~MockUPower() {
        process_.terminate();
        // Waiting here keeps the old process from overlapping whatever the test does next.
        process_.waitForFinished(10000);
    }

    void display(uint state, double percentage, bool present) {
        // The C++ type of each argument decides its D-Bus type, so the u suffixes and the qint64
        // casts are part of the call's signature.
        call(QStringLiteral("SetupDisplayDevice"), {2u, state, percentage, 50.0, 100.0, 10.0, qint64(3600), qint64(0), present,
                                                    QStringLiteral("battery"), 1u});
    }
    void set(const QString& property, const QVariant& value) {
        call(QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"))),
              QVariantMap{{property, value}}});
    }

    bool started = false;

private:
    void call(const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                                                              QStringLiteral("org.freedesktop.DBus.Mock"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::systemBus().call(message);
        // ASSERT leaves only this function: the failure is recorded, but the calling test runs on.
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    QProcess process_;
};

}  // namespace velto::testing_support
