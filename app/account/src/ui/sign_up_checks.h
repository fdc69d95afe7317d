#pragma once
// The sign-up form's own checks, made before anything is sent: what each field's error says,
// or none when the field may go. The page shows them under their fields.
#include <QString>
#include <optional>

namespace velto {

struct SignUpEntries {
    QString name;      // trimmed
    QString handle;    // trimmed
    QString password;  // as typed
    QString email;     // trimmed
};

struct SignUpErrors {
    std::optional<QString> name;
    std::optional<QString> handle;
    std::optional<QString> password;
    std::optional<QString> email;

    bool any() const { return name || handle || password || email; }
};

namespace sign_up_checks {

inline constexpr int kLongestName = 64;  // in code points
inline constexpr int kShortestPassword = 6;

// A name that, without its leading "@"s and ignoring case, is the login handle would give the
// private handle away to every friend.
bool nameIsHandle(const QString& name, const QString& handle);

// `shownHandleError` is the handle's error on screen now: one the availability check gave stays.
SignUpErrors check(const SignUpEntries& entries, const std::optional<QString>& shownHandleError);

}  // namespace sign_up_checks

}  // namespace velto
