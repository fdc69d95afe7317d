#pragma once
// The relay's refusal of a join, a registration or a channel's call, with the close code it
// gave, if any, and its message ("error", else "HTTP " and the status).
#include <QString>
#include <optional>
#include <stdexcept>

namespace velto {

class RelayRefusal : public std::runtime_error {
public:
    static constexpr int unusableCode = 4400;   // the relay cannot use the token
    static constexpr int unknownSession = 4404;  // no such session on the relay
    static constexpr int expired = 4408;
    static constexpr int tokenHeld = 4409;       // another registration holds the token
    static constexpr int hostLeft = 4410;
    static constexpr int full = 4429;

    explicit RelayRefusal(const QString& text, std::optional<int> closeCode = std::nullopt)
        : std::runtime_error(text.toStdString()), closeCode_(closeCode) {}

    std::optional<int> closeCode() const { return closeCode_; }

private:
    std::optional<int> closeCode_;
};

}  // namespace velto
