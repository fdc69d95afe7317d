#include "session_share/src/ui/participant_colors.h"

#include "session_share/src/ui/session_colours.h"
#include "toolkit/src/theme.h"

#include <cstdlib>

namespace velto::ParticipantColors {

QColor seat(int seat, bool darkTheme) {
    const std::size_t index = std::size_t(std::abs(seat) % 6);
    return QColor::fromRgba(darkTheme ? sessionColours::darkSeats[index] : sessionColours::lightSeats[index]);
}

QColor seat(int seatNumber, const QWidget* context) { return seat(seatNumber, Theme::of(context).isDark()); }

}  // namespace velto::ParticipantColors
