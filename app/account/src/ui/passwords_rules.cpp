/*
 * Turns password counts and times into the numbers and wording shown on the page, as plain
 * functions that keep no state.
 */
#include "account/src/ui/passwords_rules.h"

#include <QLocale>

namespace velto::passwords_rules {

std::vector<Choice> newDeviceChoices(int passwords) {
    const int most = qBound(1, passwords, kMostNeeded);
    std::vector<Choice> choices;
    for (int n = 1; n <= most; ++n) {
        choices.push_back({n == 1 ? QStringLiteral("1 password") : QStringLiteral("%1 of %2 passwords").arg(n).arg(passwords), n});
    }
    return choices;
}

// Uses the same upper limit as newDeviceChoices, so the result is one of its values: a stored 5
// with 3 passwords gives 3.
int shownChoice(int newDevicePasswords, int passwords) {
    return qBound(1, newDevicePasswords, qBound(1, passwords, kMostNeeded));
}

// One is taken off because the deleted password can't count: a setting of 3 with 3 passwords needs
// 2. The inner bound keeps the limit at 1 or more, so the result is never 0.
int neededToDelete(int newDevicePasswords, int passwords) {
    return qBound(1, newDevicePasswords, qBound(1, passwords - 1, kMostNeeded));
}

QString what(const std::optional<QString>& hint) {
    return hint ? QStringLiteral("your password \"%1\"").arg(*hint) : QStringLiteral("this password");
}

QString others(int need) {
    return need == 1 ? QStringLiteral("one of your other passwords") : QStringLiteral("%1 of your other passwords").arg(need);
}

QString when(const QDateTime& time, const QDateTime& now) {
    const QLocale english = QLocale::c();
    QString text = english.toString(time.date(), QStringLiteral("ddd, MMM d"));
    if (time.date().year() != now.date().year()) text += QStringLiteral(", %1").arg(time.date().year());
    return text + QStringLiteral(", ") + english.toString(time.time(), QStringLiteral("HH:mm"));
}

}  // namespace velto::passwords_rules
