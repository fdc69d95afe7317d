#pragma once
// What the palette screens' tests share: a palette store over a preferences file of its own, on
// the virtual clock, and a navigator window over it that closes before the store goes.
#include "device_contacts/src/contact_palettes.h"
#include "navigator_window.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/platform_channels.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto::testing_support {

struct PaletteStore {
    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    PlatformChannels channels;
    VeltoSharedStore store{prefs, channels};
    ContactPalettes palettes{prefs, store};
};

struct PaletteScreen : ::testing::Test, PaletteStore, NavigatorWindow {
    ScreenProbe probe{&window};

    PaletteScreen() : NavigatorWindow(QSize(400, 900)) {}
};

}  // namespace velto::testing_support
