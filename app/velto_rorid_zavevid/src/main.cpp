#include "velto_rorid_zavevid/src/main.h"

#include "one/src/velto_one.h"
#include "parody_voice/src/parody_voice.h"
#include <cstdio>
#include <exception>

namespace velto {

void main() {
    VeltoOne::hooks.appName = "Velto One";
    ParodyVoice::install();
    runVeltoOne();
}

}  // namespace velto

int velto_app_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    // Nothing may be thrown across the C boundary into the host.
    try {
        velto::main();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Velto One could not start: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Velto One could not start\n");
    }
    return 1;
}
