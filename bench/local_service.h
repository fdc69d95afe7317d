#pragma once
// Benches never reach the built-in service: a LocalService starts a local test service and
// points the service address at it for as long as it lives. Make it after the application.
#include "test_service.h"

#include <QtGlobal>

class LocalService {
public:
    LocalService() {
        service_.start();
        qputenv("VELTO_SERVICE_URL", service_.baseUrl().toUtf8());
    }
    ~LocalService() { qunsetenv("VELTO_SERVICE_URL"); }
    velto::TestService& service() { return service_; }

private:
    velto::TestService service_;
};
