/*
 * Tests a handle after trimming it and dropping one leading "@", and returns the first problem
 * found.
 */
#include "account/src/services/public_handle.h"

#include <QRegularExpression>

namespace velto {

std::optional<QString> PublicHandle::problem(const QString& handle, const std::optional<QString>& current) {
    QString bare = handle.trimmed();
    if (bare.startsWith(QLatin1Char('@'))) bare.remove(0, 1);
    // Comes before the rules, so a current handle that breaks them still passes.
    if (current && current->compare(bare, Qt::CaseInsensitive) == 0) return std::nullopt;
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{2,64}$"));
    if (!allowed.match(bare).hasMatch())
        return QStringLiteral("Use 2 to 64 letters, numbers, dots, underscores or hyphens.");
    // The pattern requires two characters, so at(0) exists.
    if (bare.at(0).isDigit()) return QStringLiteral("A public handle can't start with a number.");
    return std::nullopt;
}

}  // namespace velto
