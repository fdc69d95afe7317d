#pragma once
// Opens an outside address (a map, a web page, a phone number) in the application the system
// chooses, through the platform's URL opener; tests replace the opener. Only web, map, mail,
// phone and text-message addresses are handed over: anything else answers false unopened.
#include "toolkit_core/src/hooks.h"

#include <QUrl>
#include <functional>

namespace velto {

class UrlOpener {
public:
    struct Hooks {
        // The platform's opener (QDesktopServices) until a test replaces it.
        std::function<bool(const QUrl&)> opener = &UrlOpener::openWithSystem;
        VELTO_HOOK_FIELDS(opener)
    };
    static Hooks hooks;  // defined below: its default needs the whole class
    static bool open(const QUrl& url);
    static bool isAllowed(const QUrl& url);

private:
    static bool openWithSystem(const QUrl& url);
};

inline UrlOpener::Hooks UrlOpener::hooks;

}  // namespace velto
