#pragma once
// How the chat records turn sealed bodies (reaction lists, group notice texts) into text.
// The device keys fill these slots at start-up; while `open` is empty nothing sealed can be
// opened here.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>

namespace velto {

class SealedBodies {
public:
    struct Hooks {
        // The opened text for a sealed one (or one of the device keys' fixed texts), the text
        // itself when it is not sealed; `from` is the expected sender's user id.
        std::function<QString(const QString& text, std::optional<qint64> from)> open;
        // Whether a text is one of the fixed texts that stand for a body that could not be opened.
        std::function<bool(const QString& text)> isUnreadable;
        VELTO_HOOK_FIELDS(open, isUnreadable)
    };
    static inline Hooks hooks;

    // A sealed text begins with the magic "BWE2E1 ".
    static bool isLocked(const QString& text) { return text.startsWith(QLatin1String("BWE2E1 ")); }
};

}  // namespace velto
