#pragma once
// The one LaneClient of the process, made on first use and never replaced (a reset replaces
// its lanes, not the client). Every service client, upload, download and the reachability
// probe send through it.
#include "api_client/src/lane_client.h"

namespace velto {

class SharedHttp {
public:
    static LaneClient& client();
    static void reset() { client().reset(); }
};

}  // namespace velto
