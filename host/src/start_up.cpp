/*
 * Scales the window rectangle and strips the program name, keeping no state.
 */
#include "start_up.h"

namespace velto::startup {

int scaled(int value, double dpi) {
    // A DPI of zero or less counts as 96; 144 turns 1280 into 1920.
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    return static_cast<int>(value * scale);
}

WindowRect scaledWindowRect(double dpi) {
    return {scaled(kWindowRect.x, dpi), scaled(kWindowRect.y, dpi), scaled(kWindowRect.width, dpi),
            scaled(kWindowRect.height, dpi)};
}

std::vector<std::string> entryArguments(const std::vector<std::string>& commandLine) {
    // An empty vector has no begin() + 1 to start from.
    if (commandLine.empty()) return {};
    return {commandLine.begin() + 1, commandLine.end()};
}

}  // namespace velto::startup
