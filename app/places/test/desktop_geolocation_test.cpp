// The desktop's location service as the member meets it: Qt Positioning's own GeoClue plugin
// against the tests' fake GeoClue on a private system bus (private_system_bus.sh), each answer
// of the service turned into a fix or the sentence the member sees.
#include "places/src/device_location.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace velto {
namespace {

const QString kServiceOff = QStringLiteral("Location is turned off on this device. Turn it on, then try again.");
const QString kRefused = QStringLiteral("Velto One needs your location for this. Allow it in this device's settings.");
const QString kTimedOut = QStringLiteral("Could not work out where you are just now. Try again outside or near a window.");

// The fake GeoClue process and its control calls.
class FakeGeoClue {
public:
    ~FakeGeoClue() { stop(); }

    void start() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), {qEnvironmentVariable("VELTO_FAKE_GEOCLUE")});
        ASSERT_TRUE(process_.waitForReadyRead(10000)) << "the fake GeoClue did not start";
        ASSERT_EQ(process_.readLine().trimmed(), "ready");
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        call(QStringLiteral("Quit"), {});
        process_.waitForFinished(10000);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // A position stamped `secondsAgo` before the project clock's now.
    void send(double latitude, double longitude, double accuracy = 10, double speed = -1, qint64 secondsAgo = 0) {
        const qulonglong seconds = qulonglong(Clock::nowUtc().millis() / 1000 - secondsAgo);
        call(QStringLiteral("Send"), {latitude, longitude, accuracy, speed, seconds});
    }
    void refuse() { call(QStringLiteral("Refuse"), {true}); }
    void level(uint level) { call(QStringLiteral("Level"), {level}); }
    // How many client starts it has answered, the position it held read to its end.
    uint answered() { return call(QStringLiteral("Answered"), {}).arguments().value(0).toUInt(); }

private:
    QDBusMessage call(const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.GeoClue2"), QStringLiteral("/"),
                                                              QStringLiteral("org.velto.FakeGeoClue"), method);
        message.setArguments(arguments);
        return QDBusConnection::systemBus().call(message);
    }

    QProcess process_;
};

struct Outcome {
    std::optional<LocationFix> fix;
    std::optional<QString> problem;
    bool done = false;
};

QCoro::Task<> locate(GeolocationSource& source, Outcome& outcome) {
    try {
        outcome.fix = co_await DeviceLocation::current(source);
    } catch (const LocationProblem& problem) {
        outcome.problem = problem.message;
    }
    outcome.done = true;
}

class DesktopGeolocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_SYSTEM_BUS")) GTEST_SKIP() << "runs under private_system_bus.sh";
    }
};

TEST_F(DesktopGeolocationTest, EachAnswerOfTheServiceMapsToAFixOrItsSentence) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(FakeGeoClue&)> setUp;  // null: no GeoClue on the bus
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"no service", nullptr, kServiceOff},
        {"location off", [](FakeGeoClue& fake) { fake.level(0); }, kServiceOff},
        {"refused by the agent", [](FakeGeoClue& fake) { fake.refuse(); }, kRefused},
        {"one fix", [](FakeGeoClue& fake) { fake.send(52.52, 13.405, 12, 2.5); }, std::nullopt},
        {"nothing within the limit", [](FakeGeoClue&) {}, kTimedOut},
        {"a position older than the limit", [](FakeGeoClue& fake) { fake.send(52.52, 13.405, 12, -1, 120); }, kTimedOut},
        {"coordinates that are not a number", [](FakeGeoClue& fake) { fake.send(nan, 13.405); }, kTimedOut},
        {"a latitude out of range", [](FakeGeoClue& fake) { fake.send(95, 13.405); }, kTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        FakeGeoClue fake;
        if (c.setUp) {
            fake.start();
            c.setUp(fake);
        }
        DesktopGeolocation source;
        Outcome outcome;
        auto locating = locate(source, outcome);
        // The time limit runs on the project clock: once the service has answered what it
        // holds, the rest of the 30 s passes at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.done || (fake.running() && fake.answered() > 0); }, 10000));
        if (!outcome.done) time.advance(DeviceLocation::timeLimit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, 10000));
        EXPECT_EQ(outcome.problem, c.problem);
        if (c.problem) continue;
        ASSERT_TRUE(outcome.fix);
        EXPECT_DOUBLE_EQ(outcome.fix->latitude, 52.52);
        EXPECT_DOUBLE_EQ(outcome.fix->longitude, 13.405);
        EXPECT_EQ(outcome.fix->accuracy, 12.0);
        EXPECT_EQ(outcome.fix->speed, 2.5);
        EXPECT_EQ(outcome.fix->at.millis() / 1000, Clock::nowUtc().millis() / 1000);
        EXPECT_TRUE(waitForTask(DeviceLocation::allowed(source)));
    }
}

TEST_F(DesktopGeolocationTest, TheStreamFiltersByDistanceAndEndsWhenTheServiceLeaves) {
    // An hour on from the other test's clock, so a position Qt kept from it is too old here.
    VirtualTime time(VirtualTime::defaultStart.plusSeconds(3600));
    FakeGeoClue fake;
    fake.start();
    DesktopGeolocation source;
    LocationWatch watch(source);
    QList<double> fixes;
    QStringList failures;
    QObject::connect(&watch, &LocationWatch::fixed, [&](const LocationFix& fix) { fixes.append(fix.latitude); });
    QObject::connect(&watch, &LocationWatch::failed, [&](const QString& error) { failures.append(error); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.answered() > 0; }, 10000));

    // 0.0001 degrees of latitude is about 11 m.
    fake.send(52.0, 13.0);
    fake.send(52.0001, 13.0);
    fake.send(std::numeric_limits<double>::quiet_NaN(), 13.0);
    fake.send(52.0003, 13.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixes.size() == 2; }, 10000));
    EXPECT_EQ(fixes, (QList<double>{52.0, 52.0003}));

    fake.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 10000));
    EXPECT_EQ(failures, QStringList{QStringLiteral("the location service stopped")});

    // The next ask starts over with the service that came back.
    FakeGeoClue back;
    back.start();
    back.send(52.1, 13.1);
    Outcome outcome;
    auto locating = locate(source, outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, 10000));
    ASSERT_TRUE(outcome.fix) << outcome.problem.value_or(QString()).toStdString();
    EXPECT_DOUBLE_EQ(outcome.fix->latitude, 52.1);
}

}  // namespace
}  // namespace velto
