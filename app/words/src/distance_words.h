#pragma once
// Distances and the accuracy of a position fix in English words, in metres or in feet and miles.
// Location lines, map pins and the find-device page use them.
#include <QString>
#include <optional>

namespace velto::distance_words {

QString distanceWords(double metres, bool miles = false);
std::optional<QString> accuracyWords(std::optional<int> accuracyMetres);
std::optional<QString> accuracyLine(std::optional<int> accuracyMetres);

}  // namespace velto::distance_words
