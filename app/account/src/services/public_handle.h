#pragma once
// Checks a public handle (the "@" name a member may choose) before it goes to the service.
#include <QString>
#include <optional>

namespace velto {

class PublicHandle {
public:
    // The sentence that says what is wrong, or none when the handle may be used. A handle that
    // is the member's current one (ignoring case) is always fine.
    static std::optional<QString> problem(const QString& handle, const std::optional<QString>& current = {});
};

}  // namespace velto
