#pragma once
// Opens an outside address (a map, a web page, a phone number) in the application the system
// chooses, through the platform's URL opener; tests replace the opener. Only web, map, mail,
// phone and text-message addresses are handed over: anything else answers false unopened.
#include <QUrl>
#include <functional>

namespace velto {

class UrlOpener {
public:
    // The platform's opener (QDesktopServices) until a test replaces it.
    static std::function<bool(const QUrl&)> opener;
    static bool open(const QUrl& url);
    static bool isAllowed(const QUrl& url);

    // For tests: takes the opener's place while alive and records what it was asked.
    class Scope {
    public:
        explicit Scope(std::function<bool(const QUrl&)> replacement);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::function<bool(const QUrl&)> saved_;
    };
};

}  // namespace velto
