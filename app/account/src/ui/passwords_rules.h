#pragma once
// The passwords page's wordings and counts, apart from its widgets: the choice of how many
// passwords a new device must give, how many typed passwords a deletion without typing needs,
// and the dates on a password's card.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace velto::passwords_rules {

inline constexpr int kMostNeeded = 20;

struct Choice {
    QString label;
    int value = 1;
};

// 1 to the number of passwords (held to 1..20): "1 password", "2 of 3 passwords", ...
std::vector<Choice> newDeviceChoices(int passwords);
// The choice shown for the stored setting.
int shownChoice(int newDevicePasswords, int passwords);
// How many of the other passwords must be typed before one is deleted without typing it.
int neededToDelete(int newDevicePasswords, int passwords);

// "your password "<hint>"" or "this password".
QString what(const std::optional<QString>& hint);
// "one of your other passwords" or "<n> of your other passwords".
QString others(int need);

// "Tue, Mar 5, 14:02"; the year is added when it is not this year's.
QString when(const QDateTime& time, const QDateTime& now);

}  // namespace velto::passwords_rules
