/*
 * Reads and changes the security settings with the client and device token of the signed-in
 * account. Both calls parse the service's answer with SecuritySettings::fromJson, so the caller of
 * a change gets the settings as answered, not as sent.
 */
#include "account/src/services/security_api.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"

#include <limits>

namespace velto {

SecuritySettings SecuritySettings::fromJson(const Json& value) {
    SecuritySettings settings;
    // Only an integer counts (1e300 or 2.5 do not), and only one an int holds.
    const std::optional<qint64> count = json::integer(value, "newDevicePasswords");
    // Checked before the cast: 5000000000 is passed over and the default of 1 stays.
    if (count && *count >= std::numeric_limits<int>::min() && *count <= std::numeric_limits<int>::max())
        settings.newDevicePasswords = int(*count);
    const Json* rules = json::member(value, "rulesAvailable");
    // Only a JSON true counts; a missing key, a number or the text "true" reads as false.
    settings.rulesAvailable = rules && rules->is_boolean() && rules->get<bool>();
    return settings;
}

QString SecurityApi::token() const {
    return account_.deviceToken();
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
