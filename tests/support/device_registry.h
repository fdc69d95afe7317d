#pragma once
// The test service's registered devices: bearer token -> user id and device id. Tests fill it
// directly; the account routes add to it as members sign up and in.
#include "service_route.h"
#include <QHash>

namespace velto {

class DeviceRegistry {
public:
    void add(const ServiceDevice& device);
    void remove(const QString& token);
    std::optional<ServiceDevice> byToken(const QString& token) const;
    QList<ServiceDevice> devicesOf(qint64 userId) const;
    QList<ServiceDevice> all() const { return devices_.values(); }
    void clear() { devices_.clear(); }

private:
    QHash<QString, ServiceDevice> devices_;
};

}  // namespace velto
