#pragma once
// How the chat records turn sealed bodies (reaction lists, group notice texts) into text.
// The device keys are set as the opener at start-up; while there is none nothing sealed can be
// opened here.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <optional>

namespace velto {

class SealedBodies {
public:
    class Opener {
    public:
        // The opened text for a sealed one (or one of the device keys' fixed texts), the text
        // itself when it is not sealed; `from` is the expected sender's user id.
        virtual QString open(const QString& text, std::optional<qint64> from) const = 0;
        // Whether a text is one of the fixed texts that stand for a body that could not be opened.
        virtual bool isUnreadable(const QString& text) const = 0;

    protected:
        ~Opener() = default;
    };

    struct Hooks {
        const Opener* opener;
        VELTO_HOOK_FIELDS(opener)
    };
    static inline Hooks hooks;

    // A sealed text begins with the magic "BWE2E1 ".
    static bool isLocked(const QString& text) { return text.startsWith(QLatin1String("BWE2E1 ")); }
};

}  // namespace velto
