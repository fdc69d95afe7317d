/*
 * Builds the drill's two steps as plain data, each with its own check function, and the dots that
 * stand in for a hidden value.
 */
#include "account/src/ui/login_id_drill.h"

#include <QList>

namespace velto::login_id_drill {

namespace {

// Keeps ASCII digits and drops the rest, so "12 34-5" is judged as "12345".
QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

}  // namespace

// The order is fixed: the page reads the number from the first step and the handle from the
// second. Both checks capture their answer by value, so they outlive the arguments. The handle
// check ignores case and outer spaces.
std::vector<DrillStep> steps(qint64 loginNumber, const QString& handle) {
    const QString number = QString::number(loginNumber);
    const QString trimmed = handle.trimmed();
    return {
        DrillStep{
            .asksNumberFirst = false,
            .label = QStringLiteral("login number"),
            .value = number,
            .times = 5,
            .explanation = QStringLiteral("You log in with it. Keep it to yourself: give out a public pin instead."),
            .check = [number](const QString& entry) { return digitsOf(entry) == number; },
            .digitsOnly = true,
        },
        DrillStep{
            .asksNumberFirst = true,
            .label = QStringLiteral("login handle"),
            .value = trimmed,
            .times = 3,
            .explanation = QStringLiteral("You log in with both. Your login number is hidden now: type it from "
                                          "memory, then your login handle. The eye shows it again."),
            .check = [trimmed](const QString& entry) { return entry.trimmed().toLower() == trimmed.toLower(); },
            .digitsOnly = false,
        },
    };
}

// Counts Unicode code points, not UTF-16 units, so an emoji made of a surrogate pair draws one
// dot. Two characters draw 4 dots, twenty draw 12.
QString hidden(const QString& value) { return QString(qBound(4, int(value.toUcs4().size()), 12), QChar(0x2022)); }

}  // namespace velto::login_id_drill
