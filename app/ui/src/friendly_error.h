#pragma once
// Turns whatever a failed operation threw into one short sentence for the member; pages show it
// in the banner. Each new error is also written once as a debug line.
#include <QString>
#include <exception>

namespace velto {

QString friendlyError(std::exception_ptr error);
QString friendlyError(const std::exception& error);
// A text that was thrown as the error itself.
QString friendlyError(const QString& thrownText);

namespace friendly_error {
inline const QString noConnection = QStringLiteral("No connection. Check your internet and try again.");
inline const QString loggedOut = QStringLiteral("You are logged out. Log in again and retry.");
inline const QString notAllowed = QStringLiteral("You are not allowed to do that.");
inline const QString gone = QStringLiteral("That is no longer there.");
inline const QString tooLong = QStringLiteral("That took too long. Try again.");
inline const QString serverProblem = QStringLiteral("The server had a problem. Try again in a moment.");
inline const QString permission = QStringLiteral("Permission is needed. Allow it in your settings and try again.");
inline const QString fallback = QStringLiteral("Something went wrong. Try again.");
// A page that this build of the app does not have.
inline const QString pageMissing = QStringLiteral("That page is not available yet.");

// A programmer's message rather than a sentence for people.
bool looksRaw(const QString& text);
}  // namespace friendly_error

}  // namespace velto
