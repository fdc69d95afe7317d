#pragma once
// What the server-client tests share: the local test service with one signed-in device, a
// stand-in for the device keys that seals visibly ("BWE2E1 u<id>:<text>"), and readers of
// the requests the service received.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "api_client/test/api_test_support.h"
#include "chat_simple/src/server/message_keys.h"
#include "test_service.h"

#include <QSet>
#include <memory>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velto::test {

// The friend whose device the service tests add beside the member's (token "token-friend").
constexpr qint64 friendId = 22;

using testing_support::runToEnd;
using testing_support::waitUntil;

class FakeMessageKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64 userId, QString text) override {
        if (refused.contains(userId)) throw std::runtime_error("cannot lock");
        co_return QStringLiteral("BWE2E1 u%1:").arg(userId) + text;
    }
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text) override {
        co_return QStringLiteral("BWE2E1 g%1:").arg(groupId) + text;
    }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override {
        if (!text.startsWith(QLatin1String("BWE2E1 "))) return text;
        if (withoutKeys || text.contains(QLatin1String(":[locked]"))) return QStringLiteral("[locked]");
        return text.mid(text.indexOf(u':') + 1);
    }
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const override {
        const qsizetype at = line.indexOf(QLatin1String("BWE2E1 "));
        return at < 0 ? line : line.left(at) + open(line.mid(at), from);
    }
    bool isUnreadable(const QString& text) const override { return text == QLatin1String("[locked]"); }

    QSet<qint64> refused;
    // While set, no sealed body opens: this device has no keys yet.
    bool withoutKeys = false;
};

class ServiceFixture : public ::testing::Test {
protected:
    static constexpr qint64 me = 11;

    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add(ServiceDevice{token, me, QStringLiteral("1")});
        api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }

    // The JSON body of the last call of that method and path.
    Json lastBody(const QString& method, const QString& path) const {
        const auto calls = service.requestsTo(method, path);
        if (calls.isEmpty()) return Json();
        return json::parse(calls.last().body).value_or(Json());
    }
    // The keys of an object in their order.
    static QStringList keysOf(const Json& object) {
        QStringList keys;
        for (const auto& [key, value] : object.items()) keys.append(QString::fromStdString(key));
        return keys;
    }
    void answerNext(const QString& method, const QString& path, Json body, int status = 200) {
        service.injectFault(method, path, ServiceFault::answer(status, std::move(body)).times(1));
    }

    TestService service;
    QString token = QStringLiteral("token-me");
    std::unique_ptr<ApiClient> api;
};

}  // namespace velto::test
