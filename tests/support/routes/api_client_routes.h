#pragma once
// Routes that the service client's own tests call (not registered by addFeatureRoutes):
// "GET /api/test/ok" answers {"ok": true}; "POST /api/test/upload" answers the byte count and
// content type of what it received. Both are open (no token needed).

namespace velto {

class TestService;

void addApiClientRoutes(TestService& service);

}  // namespace velto
