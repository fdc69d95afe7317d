#include "api_client/src/shared_http.h"

namespace velto {

LaneClient& SharedHttp::client() {
    // Never destroyed: its lanes' network managers must not outlive the application object.
    static LaneClient* shared = new LaneClient;
    return *shared;
}

}  // namespace velto
