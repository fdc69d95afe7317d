// The voice auto-responder has no page of its own: its one view is the sticky banner that says
// the local voice service is down, with "Start it", over a page of the app.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "parody_voice/src/parody_voice.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// An add-on with this build's settings, never started: only its banner is drawn.
struct VoiceOfTheGallery {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    VeltoAccount account{prefs, secure,
                         std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"),
                                                     std::chrono::seconds(2))};
    ParodyVoice voice{ParodyVoiceSettings::builtIn(), account, ParodyVoice::Parts{}};

    static VoiceOfTheGallery& instance() {
        static auto* made = new VoiceOfTheGallery();
        return *made;
    }
};

QWidget* underTheBanner(QWidget* host) {
    auto* page = new QWidget(host);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("The page under the banner."), page));
    layout->addStretch(1);
    return page;
}

[[maybe_unused]] const bool voicePages = gallery::addPages(
    "parody_voice", {
                        {"voice-service-down-banner", underTheBanner, 240,
                         [](QWidget* page) { VoiceOfTheGallery::instance().voice.showDownBanner(page); }},
                    });

}  // namespace
