// A stand-in for the application library in the host's tests: its entry point writes to the
// file named by VELTO_PROBE_REPORT whether the library was loaded on the thread that calls the
// entry point ("loaded on the entry's thread") or on another ("loaded on another thread").
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Set as the library is loaded, by whichever thread loads it.
const std::thread::id loadedOn = std::this_thread::get_id();

}  // namespace

extern "C" __attribute__((visibility("default"))) int velto_app_main(int, char**) {
    const char* path = std::getenv("VELTO_PROBE_REPORT");
    if (!path) return 1;
    std::FILE* report = std::fopen(path, "w");
    if (!report) return 1;
    std::fputs(loadedOn == std::this_thread::get_id() ? "loaded on the entry's thread" : "loaded on another thread",
               report);
    std::fclose(report);
    return 0;
}
