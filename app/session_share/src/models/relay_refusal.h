#pragma once
// The relay's refusal of a join or a registration, with the close code it gave, if any.
// 4404 is a session the service does not know.
#include <QString>
#include <optional>
#include <stdexcept>

namespace velto {

class RelayRefusal : public std::runtime_error {
public:
    static constexpr int unknownSession = 4404;

    explicit RelayRefusal(const QString& text, std::optional<int> closeCode = std::nullopt)
        : std::runtime_error(text.toStdString()), closeCode_(closeCode) {}

    std::optional<int> closeCode() const { return closeCode_; }

private:
    std::optional<int> closeCode_;
};

}  // namespace velto
