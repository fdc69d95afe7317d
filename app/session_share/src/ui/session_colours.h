#pragma once
// The colours people of a session are told apart by: six seat colours for a light theme and six
// for a dark one, and the colour of the story game's own menu rows.
#include <QColor>
#include <array>

namespace velto::sessionColours {

inline constexpr std::array<QRgb, 6> lightSeats{0xFF1565C0, 0xFF2E7D32, 0xFFB2461E, 0xFF6A1B9A, 0xFFAD1457, 0xFF00695C};
inline constexpr std::array<QRgb, 6> darkSeats{0xFF7FB2FF, 0xFF86D98B, 0xFFFFA477, 0xFFD7A6FF, 0xFFFF8FBF, 0xFF5FD6C3};
inline constexpr QRgb storyRow = 0xFF00ACC1;

}  // namespace velto::sessionColours
