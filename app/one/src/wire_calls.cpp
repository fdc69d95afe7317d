// The calls' slots: the device's microphone, camera and peer connections, on GStreamer; the
// call page, calling from a chat or a member page, and the call line's details; the
// direct signals of the chat socket and the route warm-up of member pages; the file beam with
// its question, dialog and banner; the live links of live locations.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "broadcast/src/map/zavevid_map_tab.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/velto_chat_advanced.h"
#include "chat_advanced/src/calls/call_alerts.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "chat_advanced/src/calls/file_beams.h"
#include "chat_advanced/src/calls/ui/call_actions.h"
#include "chat_advanced/src/calls/ui/call_details.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/file_beam_screens.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "ffmpeg/src/audio_operations.h"
#include "ffmpeg/src/video_operations.h"
#include "notifications/src/push_message.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/service_wiring.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/member_page_hooks.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/nav_history.h"
#include "webrtc/src/rtc_device_module.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

// VELTO_CALLS_LOOPBACK=1 keeps calls on this machine, for window tests: ICE offers 127.0.0.1
// alone and asks no STUN server.
bool loopbackOnly() { return qEnvironmentVariable("VELTO_CALLS_LOOPBACK") == QLatin1String("1"); }

// The device's module, with GStreamer's WebRTC stack, is loaded at its first use: no first page
// needs it.
RtcDevice& device() {
    static ModuleRtcDevice rtc = [] {
        RtcDeviceSettings settings;
        if (loopbackOnly()) settings.localAddresses = {QStringLiteral("127.0.0.1")};
        // The test camera's pipelines, when set, stand for the computer's cameras.
        settings.camera = qEnvironmentVariable("VELTO_CAMERA_PIPELINE");
        if (!settings.camera.isEmpty()) settings.backCamera = qEnvironmentVariable("VELTO_CAMERA_PIPELINE_2");
        return ModuleRtcDevice(settings);
    }();
    return rtc;
}

// An incoming call rings on the call page, unless the camera records; then it opens once the
// camera stops while the call still rings.
void ringOnThePage() {
    if (!RecordingNow::camera().value()) startTask(QStringLiteral("call page"), showCallPage());
}

bool declinePortOpen() {
    static const bool open = [] {
        VeltoCallAlerts::install([]() -> VeltoCalls& { return VeltoCalls::instance(); }, Preferences::instance());
        return true;
    }();
    return open;
}

// The notification road of incoming calls: the app's engine, notices, account and chats.
class AppCallAlerts final : public CallAlertHost {
public:
    VeltoCalls& calls() override { return VeltoCalls::instance(); }
    Preferences& prefs() override { return Preferences::instance(); }
    bool onScreen() const override { return AppLifecycle::instance().state() == AppLifecycleState::resumed; }
    QCoro::Task<> startNotices() override { return VeltoNotifications::instance().start(); }
    QCoro::Task<> showNotice(IncomingCallNotice notice) override { return VeltoNotifications::instance().showIncomingCall(notice); }
    QCoro::Task<> cancelNotice(int id) override { return VeltoNotifications::instance().cancel(id); }
    QCoro::Task<bool> signIn() override {
        if (!VeltoAccount::instance().signedIn()) co_await VeltoAccount::instance().load();
        co_return VeltoAccount::instance().signedIn();
    }
    QCoro::Task<bool> hidesFrom(qint64 userId) override {
        co_await AppearOffline::instance().load();
        co_return AppearOffline::instance().hidesFrom(userId);
    }
    QCoro::Task<QString> labelOf(qint64 userId) override {
        co_await VeltoZavevid::instance().restore();
        co_return VeltoZavevid::instance().labelOf(userId);
    }
    void quickPoll(std::optional<std::chrono::milliseconds> every) override { VeltoChat::instance().pollEvery = every; }
    void fetchNow() override {
        if (VeltoChat::instance().sync().running()) {
            startTask(QStringLiteral("call fetch"), VeltoChat::instance().refresh());
            return;
        }
        static Timer later;
        later = Timer::singleShot(std::chrono::seconds(3), [] {
            if (!VeltoChat::instance().sync().running()) startTask(QStringLiteral("call fetch"), VeltoChat::instance().start());
        });
    }
    void banner(const QString& text) override {
        if (Navigator* root = NavHistory::navigator()) NotificationBar::show(root, text);
    }
    // This desktop app does not show over a lock screen.
    void overLockScreen(bool) override {}
};

// The engine is made at the first sign-in, which then starts the alerts' and ringer's following.
bool alertHostGiven() {
    static const bool set = [] {
        static AppCallAlerts alerts;
        VeltoCallAlerts::use(&alerts);
        return true;
    }();
    return set;
}

bool followCamera() {
    static const bool following = [] {
        QObject::connect(&RecordingNow::camera(), &Listenable::changed, &RecordingNow::camera(), [] {
            const CallState& state = VeltoCalls::instance().state();
            if (state.phase == CallPhase::ringing && !state.outgoing) ringOnThePage();
        });
        return true;
    }();
    return following;
}

// The beam engine tells its outcome in the banner, and an offer rings in the beam dialog.
bool beamScreensShown() {
    static const bool shown = [] {
        FileBeams& beams = FileBeams::instance();
        QObject::connect(&beams, &FileBeams::said, &beams, sayBeam);
        QObject::connect(&beams, &FileBeams::offerRang, &beams, [] { startTask(QStringLiteral("beam dialog"), showBeamDialog()); });
        return true;
    }();
    return shown;
}

QCoro::Task<bool> askToBeam(QWidget* context, BeamOffer offer) {
    return offerBeam(context, true, std::move(offer.caption), std::move(offer.chatKey), std::move(offer.mime),
                     std::move(offer.name), std::move(offer.path), std::move(offer.replyTo), offer.size);
}

}  // namespace

SubsystemWiring callsWiring() {
    using wiring::set;
    return {QStringLiteral("calls"),
            {
                set(VELTO_SLOT(VeltoCalls::hooks.device), []() -> RtcDevice& { return device(); }),
                set(VELTO_SLOT(VeltoCalls::hooks.stunServers), [] {
                        return loopbackOnly() ? QStringList() : CallConnection::builtInStun;
                    }),
                set(VELTO_SLOT(VeltoCalls::hooks.settled), [](const QString& id) {
                        return VeltoCallAlerts::settled(Preferences::instance(), id);
                    }),
                set(VELTO_SLOT(VeltoNotifications::hooks.onTappedInBackground),
                    [](const NoticeResponse& response) {
                        VeltoCallAlerts::tappedInBackground(Preferences::instance(), response);
                    }),
                wiring::step(QStringLiteral("VeltoCallAlerts::declinePort"), [] { declinePortOpen(); }, declinePortOpen),
                wiring::step(QStringLiteral("VeltoCallAlerts::host"), [] { alertHostGiven(); }, alertHostGiven),
                wiring::step(QStringLiteral("RouteRegistry::call"), registerCallPages,
                             [] { return RouteRegistry::has(callPages::call); }),
                set(VELTO_SLOT(VeltoCalls::hooks.onRing), ringOnThePage),
                set(VELTO_SLOT(CallRecording::hooks.mixAudio), CallRecording::Mix(mixCallRecording)),
                set(VELTO_SLOT(CallRecording::hooks.mixVideo), CallRecording::Mix(mixCallVideo)),
                set(VELTO_SLOT(VeltoCalls::hooks.transcribeRecording),
                    [](QString key, qint64 serverId, QByteArray bytes, QString extension) {
                        startTask(QStringLiteral("call recording words"),
                                  SplitTranscripts::instance().asSender(std::move(key), serverId,
                                                                        std::make_shared<const QByteArray>(std::move(bytes)),
                                                                        std::move(extension)));
                    }),
                wiring::step(QStringLiteral("RecordingNow::camera (rings when it stops)"), [] { followCamera(); },
                             followCamera),
                set(VELTO_SLOT(VeltoChatHooks::hooks.callDetails),
                    showCallDetails),
                set(VELTO_SLOT(MemberPageHooks::hooks.callMember), MemberPageHooks::MemberAction(callMember)),
                wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.barActions),
                              [] { VeltoChatAdvanced::addBarAction(callBarAction()); }),
                wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.chatMenuItems),
                              [] { VeltoChatExtensions::hooks.chatMenuItems.push_back(videoCallMenuItem()); }),
                set(VELTO_SLOT(VeltoChat::hooks.probes),
                    DirectSignals::dispatch),
                // Opening a member's page or quick actions finds the way to them before a call.
                set(VELTO_SLOT(MemberPageHooks::hooks.memberShown),
                    [](qint64 userId) { CallProbe::instance().warm(userId); }),
                set(VELTO_SLOT(CallScreens::hooks.routeOf), [](qint64 userId) {
                        const CallProbe& probe = CallProbe::instance();
                        return CallRouteFacts{probe.routeOf(userId), probe.checking(userId)};
                    }),
                set(VELTO_SLOT(CallScreens::hooks.onRouteChange),
                    [](QObject* owner, std::function<void()> then) {
                        QObject::connect(&CallProbe::instance(), &CallProbe::changed, owner, std::move(then));
                    }),
                set(VELTO_SLOT(CallScreens::hooks.probeRoute),
                    [](qint64 userId) { CallProbe::instance().warmFromBar(userId); }),
                // Files over 50 MB go straight to the friend's device; the offers, answers and ends
                // come in as call signals.
                wiring::step(QStringLiteral("FileBeams (banner and dialog)"), [] { beamScreensShown(); }, beamScreensShown),
                set(VELTO_SLOT(VeltoCalls::hooks.onFileSignal),
                    [](const CallSignal& signal, qint64 fromUserId) {
                        FileBeams::instance().take(signal, fromUserId);
                    }),
                set(VELTO_SLOT(ChatAttachments::hooks.offerBeam),
                    askToBeam),
                // A friend's live location on screen comes over a direct link while one opens; the
                // links start with the call install at sign-in.
                set(VELTO_SLOT(VeltoChat::hooks.freshLocationHook),
                    [](qint64 serverId) { return LiveLinks::instance().fed(serverId); }),
                set(VELTO_SLOT(ZavevidMapTab::hooks.liveLinkRefresh),
                    [] { LiveLinks::instance().refreshed(); }),
            }};
}

}  // namespace velto
