#include "account/src/ui/sign_up_checks.h"

#include "account/src/services/public_handle.h"

#include <QList>
#include <QRegularExpression>

namespace velto::sign_up_checks {

namespace {

QString comparable(const QString& text) {
    QString rest = text.trimmed();
    while (rest.startsWith('@')) rest.remove(0, 1);
    return rest.toLower();
}

std::optional<QString> nameError(const QString& name, const QString& handle) {
    if (name.isEmpty()) return QStringLiteral("Your name, as your friends will see it.");
    if (name.toUcs4().size() > kLongestName) return QStringLiteral("At most 64 characters.");
    if (nameIsHandle(name, handle)) return QStringLiteral("Must differ from your login handle (it’s private).");
    return std::nullopt;
}

std::optional<QString> handleError(const QString& handle, const std::optional<QString>& shown) {
    if (handle.isEmpty()) return QStringLiteral("Choose a login handle.");
    if (auto problem = PublicHandle::problem(handle)) return problem;
    return shown;
}

std::optional<QString> passwordError(const QString& password) {
    if (password.isEmpty()) return QStringLiteral("Choose a password.");
    if (password.toUcs4().size() < kShortestPassword) return QStringLiteral("At least 6 characters.");
    return std::nullopt;
}

std::optional<QString> emailError(const QString& email) {
    static const QRegularExpression shape(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (email.isEmpty() || shape.match(email).hasMatch()) return std::nullopt;
    return QStringLiteral("That doesn’t look like an email address.");
}

}  // namespace

bool nameIsHandle(const QString& name, const QString& handle) {
    const QString a = comparable(name);
    return !a.isEmpty() && a == comparable(handle);
}

SignUpErrors check(const SignUpEntries& entries, const std::optional<QString>& shownHandleError) {
    return SignUpErrors{
        .name = nameError(entries.name, entries.handle),
        .handle = handleError(entries.handle, shownHandleError),
        .password = passwordError(entries.password),
        .email = emailError(entries.email),
    };
}

}  // namespace velto::sign_up_checks
