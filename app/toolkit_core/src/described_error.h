#pragma once
// What an error may tell about itself beyond its text: the service's status, whether the refusal
// is a block, and whether it is a time-out or a failure of the network stack. The service
// client's errors implement it; the kit's error sentences read it from any thrown error.
#include <QString>
#include <optional>

namespace velto {

class DescribedError {
public:
    virtual ~DescribedError() = default;
    virtual std::optional<int> answerStatus() const { return std::nullopt; }
    virtual bool isBlock() const { return false; }
    virtual bool isTimeout() const { return false; }
    virtual bool isNetworkFailure() const { return false; }
};

}  // namespace velto
