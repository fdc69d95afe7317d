#pragma once
// The account's security settings: how many of its passwords a device new to the account
// must give. The password page reads and changes them over the signed-in account's client.
#include "platform/src/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoAccount;

struct SecuritySettings {
    int newDevicePasswords = 1;
    // False: the service does not let the member change newDevicePasswords yet.
    bool rulesAvailable = false;

    static SecuritySettings fromJson(const Json& value);
    bool operator==(const SecuritySettings&) const = default;
};

class SecurityApi {
public:
    explicit SecurityApi(VeltoAccount& account) : account_(account) {}

    // Both pass the service client's ApiException on.
    QCoro::Task<SecuritySettings> read();
    // `password`: the member's current password, which the service asks for.
    QCoro::Task<SecuritySettings> setNewDevicePasswords(int count, QString password);

private:
    QString token() const;

    VeltoAccount& account_;
};

}  // namespace velto
