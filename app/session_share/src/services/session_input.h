#pragma once
// What a typed, pasted or scanned text stands for when it is meant to reach a session: a whole
// session code, or the id of a short link on the service (with the session key that a short
// link carries in its fragment, when the text had one).
#include <QString>
#include <optional>
#include <variant>

namespace velto {

struct Mc1Input {
    QString code;  // trimmed, its case kept; whether it decodes is found out later

    bool operator==(const Mc1Input&) const = default;
};

struct ShortIdInput {
    QString id;   // upper-cased
    QString key;  // the session key from the link's fragment, or ""

    bool operator==(const ShortIdInput&) const = default;
};

using SessionInput = std::variant<Mc1Input, ShortIdInput>;

// Exactly 13 letters or digits.
bool isShortId(const QString& text);

// None for an empty text, a link without a short id and anything else.
std::optional<SessionInput> parseSessionInput(const QString& text);

}  // namespace velto
