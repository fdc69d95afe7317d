#pragma once
// What start-up does when the signed-in member changes: on every change notice of the account
// it builds the account key (user id, "|", device token; empty while signed out) and, when the
// key differs from the one kept, runs the signed-in or the signed-out steps. No key is kept
// before the first notice, so the first one always acts: a load that ends signed out clears.
#include <QString>
#include <functional>
#include <optional>

namespace velto {

class VeltoAccount;

class AccountListener {
public:
    struct Steps {
        std::function<void()> signedIn;
        std::function<void()> signedOut;
    };

    explicit AccountListener(Steps steps) : steps_(std::move(steps)) {}

    static QString keyOf(const VeltoAccount& account);
    // Called on each change notice of the account.
    void changed(const VeltoAccount& account);

    // The production steps: notices, push registration, the chat engine and the call engine's
    // taker on sign-in; clearing the chat engine at sign-out.
    static Steps appSteps();
    // Follows the account for the life of the process with the production steps.
    static void follow(VeltoAccount& account);

private:
    Steps steps_;
    std::optional<QString> kept_;
};

class AppLifecycle;

// Registers `action` to run 3 s after the end of the app's first frame.
void afterStart(std::function<void()> action);
void afterStart(AppLifecycle& lifecycle, std::function<void()> action);

}  // namespace velto
