#pragma once
// Fontconfig reads its configuration files and font caches on its first call, several
// milliseconds that the first text of any window waits for. Started on a thread of its own
// before the application is made, that read runs beside the application's own start, and Qt's
// call to fontconfig then finds it ready (fontconfig guards its one configuration itself).
#include <fontconfig/fontconfig.h>
#include <thread>

namespace velto::startup {

inline void startReadingFonts() {
    std::thread([] { FcInit(); }).detach();
}

}  // namespace velto::startup
