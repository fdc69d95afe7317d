// What the service sees of a session that goes through its relay, with three drivers on the
// test service of this process: the relay carries only key exchanges and sealed frames, and no
// call the service received, chat lines and invitations included, holds the session key or
// the contacts salt.
#include "device_driver.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/models/wire_message.h"
#include "tests/support/process_wait.h"
#include "tests/support/test_service.h"

#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<DeviceDriver> member(TestService& service, const QString& handle, const char* vcf) {
    auto driver = std::make_unique<DeviceDriver>(service.baseUrl());
    if (!driver->ready()) {
        ADD_FAILURE() << driver->log();
        return nullptr;
    }
    driver->signUp(handle);
    driver->sessionContacts(QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(vcf));
    return driver;
}

SessionOptions at(const QString& name, const QString& lanAddress) {
    SessionOptions options;
    options.name = name;
    // Guests on another network than the host's dial the relay first.
    options.lanAddress = lanAddress;
    return options;
}

TEST(SessionWire, TheServiceSeesOnlySealedFramesAndNeitherTheKeyNorTheSalt) {
    TestService service;
    ASSERT_TRUE(service.start());
    auto anna = member(service, QStringLiteral("anna"), "session_host.vcf");
    auto ben = member(service, QStringLiteral("ben"), "session_guest1.vcf");
    auto cy = member(service, QStringLiteral("cy"), "session_guest2.vcf");
    ASSERT_TRUE(anna && ben && cy);
    // Ben is Anna's friend: he gets the code as an invitation once he joined.
    ben->friendSendPin(anna->firstPin());
    anna->friendSendPin(ben->firstPin());
    ASSERT_EQ(anna->friends(), QList<qint64>{ben->userId()});

    const SessionState hosted = anna->sessionHost(at(QStringLiteral("Anna"), QStringLiteral("10.0.1.5")));
    ASSERT_FALSE(hosted.code.isEmpty()) << anna->log();
    const std::optional<SessionPayload> code = SessionPayload::tryDecode(hosted.code);
    ASSERT_TRUE(code);
    for (DeviceDriver* guest : {ben.get(), cy.get()}) {
        const SessionState joined = guest->sessionJoin(hosted.code, at(QStringLiteral("Guest"), QStringLiteral("10.0.2.7")));
        ASSERT_EQ(joined.phase, QStringLiteral("live")) << guest->log();
        EXPECT_EQ(joined.route, QStringLiteral("relay"));
    }
    const auto invitations = [&] {
        for (const LoggedRequest& call : service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/messages")))
            if (call.status / 100 == 2 && call.body.contains(QByteArray::number(ben->userId()))) return true;
        return false;
    };
    EXPECT_TRUE(pollUntil(invitations, 30s)) << anna->log();

    int relayed = 0;
    for (const LoggedRequest& call : service.requests()) {
        SCOPED_TRACE(call.method.toStdString() + ' ' + call.path.toStdString());
        EXPECT_FALSE(call.body.contains(code->sessionKey.toUtf8()));
        EXPECT_FALSE(call.body.contains(code->salt.toUtf8()));
        if (call.method != QLatin1String("POST") || !call.path.endsWith(QLatin1String("/send"))) continue;
        const std::optional<Json> body = json::parse(call.body);
        ASSERT_TRUE(body && json::member(*body, "data")) << call.body.toStdString();
        const std::optional<WireMessage> frame = WireMessage::tryParse(json::text(*body, "data"));
        ASSERT_TRUE(frame) << call.body.toStdString();
        EXPECT_TRUE(frame->type == WireType::keyx || frame->type == WireType::sealed) << call.body.toStdString();
        ++relayed;
    }
    EXPECT_GT(relayed, 0) << "the session went through the relay";
    for (DeviceDriver* driver : {anna.get(), ben.get(), cy.get()}) driver->quit();
}

}  // namespace
}  // namespace velto
