#pragma once
// A failure a test makes the test service show on one route: an answer of its choice, an
// answer held back (past the client's time-out), an answer made at once but slow on its way (so
// later calls change what it no longer shows), or a connection closed without an answer.
#include "platform/src/json.h"
#include <chrono>
#include <optional>

namespace velto {

struct ServiceFault {
    enum class Kind { Status, Delay, Late, Drop };

    Kind kind = Kind::Status;
    int status = 500;
    Json body;                              // the answer's JSON body (Status); null for none
    std::optional<int> retryAfterSeconds;   // a "Retry-After" header (Status)
    std::chrono::milliseconds delay{0};     // how long the real answer is held back (Delay, Late)
    int remaining = -1;                     // calls it still affects; -1 until cleared

    static ServiceFault answer(int status, Json body = {}, std::optional<int> retryAfterSeconds = {});
    static ServiceFault delayed(std::chrono::milliseconds delay);
    static ServiceFault late(std::chrono::milliseconds delay);
    static ServiceFault drop();
    // Limits the fault to the next `count` matching calls.
    ServiceFault times(int count) const;
};

}  // namespace velto
