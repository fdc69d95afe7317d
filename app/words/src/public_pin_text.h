#pragma once
// Recognises a member's public PIN ("T" and digits) as people type or paste it, also inside a
// friend invite link ending in "/add/" and the PIN, and writes it in one form.
#include <QString>
#include <optional>

namespace velto {

class PublicPinText {
public:
    static QString normalize(const QString& text);
    static bool isPin(const QString& text);
    static std::optional<QString> pinIn(const QString& text);
};

}  // namespace velto
