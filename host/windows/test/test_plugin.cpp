// A stand-in for one plugin library, built once per plugin with VELTO_TEST_PLUGIN set to the
// plugin's name: its registration function records which registrar it was given.
#include "test_record.h"
#include "velto_engine.h"
#include <cstdint>
#include <string>

#define VELTO_TEXT(name) #name
#define VELTO_NAME_TEXT(name) VELTO_TEXT(name)
#define VELTO_JOIN(name, suffix) name##suffix
#define VELTO_REGISTRATION(name) VELTO_JOIN(name, RegisterWithRegistrar)

extern "C" void VELTO_REGISTRATION(VELTO_TEST_PLUGIN)(VeltoPluginRegistrar* registrar) {
    velto::test::record("{\"event\":\"plugin\",\"name\":" + velto::test::jsonText(VELTO_NAME_TEXT(VELTO_TEST_PLUGIN)) +
                        ",\"registrar\":" + std::to_string(reinterpret_cast<std::uintptr_t>(registrar)) + "}");
}
