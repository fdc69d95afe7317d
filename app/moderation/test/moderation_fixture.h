#pragma once
// A member signed in against the test service, made a moderator, with the moderation client
// over their account; reports seeded straight into the service.
#include "moderation/src/moderation_service.h"

#include "app/account/test/member_test_support.h"

#include <QJsonDocument>

namespace velto::testing_support {

class ModerationTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        staffId = signUp("staff");
        makeModerator(staffId, true);
        moderation = std::make_unique<ModerationService>(*account);
    }
    void TearDown() override {
        moderation.reset();
        SignedInTest::TearDown();
    }
    void makeModerator(qint64 userId, bool on) {
        control("/test/moderation/moderator", Json{{"userId", userId}, {"isModerator", on}});
    }
    // A report as the service answers it; its id.
    qint64 seed(Json report) { return json::integerOr(control("/test/moderation/reports", report), "id"); }
    // The bodies of the calls to `path`, decoded.
    QList<Json> bodiesTo(const QString& path) const {
        QList<Json> bodies;
        for (const LoggedRequest& request : service.requestsTo("POST", path))
            bodies.append(json::parse(request.body).value_or(Json()));
        return bodies;
    }
    // The sentence a failed call ended with.
    template <typename T>
    static QString sentenceOf(const std::shared_ptr<Outcome<T>>& outcome) {
        if (!outcome->error) return {};
        try {
            std::rethrow_exception(outcome->error);
        } catch (const ApiException& error) {
            return error.message;
        } catch (...) {
        }
        return QStringLiteral("not an ApiException");
    }

    std::unique_ptr<ModerationService> moderation;
    qint64 staffId = 0;

private:
    Json control(const QString& path, const Json& body) {
        ApiClient client(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        auto answer = finish(client.post(path, body));
        return answer->value.value_or(Json());
    }
};

}  // namespace velto::testing_support
