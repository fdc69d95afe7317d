#include "session_share/src/ui/participant_colors.h"

#include "toolkit/src/theme.h"

#include <array>
#include <cstdlib>

namespace velto::ParticipantColors {

namespace {
constexpr std::array<QRgb, 6> light{0xFF1565C0, 0xFF2E7D32, 0xFFB2461E, 0xFF6A1B9A, 0xFFAD1457, 0xFF00695C};
constexpr std::array<QRgb, 6> dark{0xFF7FB2FF, 0xFF86D98B, 0xFFFFA477, 0xFFD7A6FF, 0xFFFF8FBF, 0xFF5FD6C3};
}  // namespace

QColor seat(int seat, bool darkTheme) {
    const std::size_t index = std::size_t(std::abs(seat) % 6);
    return QColor::fromRgba(darkTheme ? dark[index] : light[index]);
}

QColor seat(int seatNumber, const QWidget* context) { return seat(seatNumber, Theme::of(context).isDark()); }

}  // namespace velto::ParticipantColors
