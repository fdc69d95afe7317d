#pragma once
// Speeds of live locations in km/h or mph, chosen from the region of the system locale.
#include <QString>
#include <optional>

namespace velto::speed_words {

// The upper-case region code of the system locale (retired codes replaced); tests pin it.
QString systemRegion();
void pinSystemRegion(std::optional<QString> region);

bool speedInMiles();
QString speedWords(std::optional<bool> miles, double metresPerSecond);
std::optional<QString> liveSpeedLine(std::optional<double> average, std::optional<double> current);
std::optional<QString> liveSpeedLabel(std::optional<double> average, std::optional<double> current);

}  // namespace velto::speed_words
