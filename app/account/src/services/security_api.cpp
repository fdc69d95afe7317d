#include "account/src/services/security_api.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"

namespace velto {

SecuritySettings SecuritySettings::fromJson(const Json& value) {
    const Json* count = json::member(value, "newDevicePasswords");
    SecuritySettings settings;
    if (count && count->is_number()) settings.newDevicePasswords = int(count->get<double>());
    const Json* rules = json::member(value, "rulesAvailable");
    settings.rulesAvailable = rules && rules->is_boolean() && rules->get<bool>();
    return settings;
}

QString SecurityApi::token() const {
    const auto& current = account_.account();
    return current ? current->deviceToken : QString();
}

QCoro::Task<SecuritySettings> SecurityApi::read() {
    ApiClient::GetOptions options;
    options.token = token();
    const Json answer = co_await account_.api().get(QStringLiteral("/api/user/security"), options);
    co_return SecuritySettings::fromJson(answer);
}

QCoro::Task<SecuritySettings> SecurityApi::setNewDevicePasswords(int count, QString password) {
    const Json body{{"password", password.toStdString()}, {"newDevicePasswords", count}};
    const Json answer = co_await account_.api().send(QStringLiteral("PUT"), QStringLiteral("/api/user/security"), body, token());
    co_return SecuritySettings::fromJson(answer);
}

}  // namespace velto
