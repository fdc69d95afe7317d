/*
 * Builds fault records by starting from the struct's defaults and setting the kind with the fields
 * it uses, so a fault lasts until cleared unless times() limits it.
 */
#include "service_fault.h"

namespace velto {

ServiceFault ServiceFault::answer(int status, Json body, std::optional<int> retryAfterSeconds) {
    ServiceFault fault;
    fault.kind = Kind::Status;
    fault.status = status;
    fault.body = std::move(body);
    fault.retryAfterSeconds = retryAfterSeconds;
    return fault;
}

ServiceFault ServiceFault::delayed(std::chrono::milliseconds delay) {
    ServiceFault fault;
    fault.kind = Kind::Delay;
    fault.delay = delay;
    return fault;
}

ServiceFault ServiceFault::late(std::chrono::milliseconds delay) {
    ServiceFault fault = delayed(delay);
    fault.kind = Kind::Late;
    return fault;
}

ServiceFault ServiceFault::drop() {
    ServiceFault fault;
    fault.kind = Kind::Drop;
    return fault;
}

// Changes a copy, so the fault it is called on keeps its own count: drop().times(2) yields a drop
// with `remaining` 2.
ServiceFault ServiceFault::times(int count) const {
    ServiceFault fault = *this;
    fault.remaining = count;
    return fault;
}

}  // namespace velto
