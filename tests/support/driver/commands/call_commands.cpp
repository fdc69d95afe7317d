// Driver commands of the call engine: place, answer, decline and hang up a call, read its
// state, its received audio and the far side's level and its call line, look up the stored
// route to a member, mute the microphone, restart its connection (each completed restart is
// told), and record it. The driver's calls run over the scriptable fake connections unless "call_media" switches them to GStreamer
// (test sources, ICE on 127.0.0.1 only, no STUN; recordings are mixed as the app's wiring mixes
// them); their signals go through the real chat.
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_attachment.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "fake_peer_connection.h"
#include "webrtc/src/gst/gst_peer_connection.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QPointer>

namespace velto {

namespace {

const char* phaseName(CallPhase phase) {
    switch (phase) {
        case CallPhase::idle: return "idle";
        case CallPhase::calling: return "calling";
        case CallPhase::ringing: return "ringing";
        case CallPhase::connecting: return "connecting";
        case CallPhase::connected: return "connected";
        case CallPhase::ended: return "ended";
    }
    return "idle";
}

Json stateOf(VeltoCalls& calls) {
    return Json{{"phase", phaseName(calls.state().phase)},
                {"callId", calls.state().callId.value_or(QString()).toStdString()},
                {"peer", calls.state().peerUserId},
                {"status", calls.state().status.value_or(QString()).toStdString()},
                {"outcome", calls.state().outcome.toStdString()},
                {"control", calls.control().open()},
                {"theyRecord", calls.state().theyRecord},
                {"recordingHere", calls.recorder().recordingHere()}};
}

QCoro::Task<Json> recorded() {
    const std::optional<QString> refused = co_await VeltoCalls::instance().recorder().record();
    co_return refused ? Json{{"error", refused->toStdString()}} : Json{{"error", nullptr}};
}

// The call recordings in the conversation with the member, in order.
Json recordingsWith(const Json& args) {
    Json found = Json::array();
    const Conversation* conversation = VeltoChat::instance().conversation(Conversation::keyFor(json::integerOr(args, "with")));
    if (!conversation) return Json{{"recordings", found}};
    for (const ChatLine& line : conversation->lines()) {
        if (!line.attachment || !line.attachment->isCallRecording()) continue;
        found.push_back(Json{{"name", line.attachment->name.toStdString()}, {"bytes", line.attachment->bytes},
                             {"transcript", line.extras().transcript.toStdString()},
                             {"text", line.text.toStdString()}, {"fromMe", line.fromMe}, {"serverId", line.serverId}});
    }
    return Json{{"recordings", found}};
}

QCoro::Task<Json> place(Json args) {
    VeltoCalls& calls = VeltoCalls::instance();
    co_await calls.call(json::integerOr(args, "to"), json::text(args, "name"), json::flag(args, "video", true));
    co_return stateOf(calls);
}

QCoro::Task<Json> accepted() {
    VeltoCalls& calls = VeltoCalls::instance();
    co_await calls.accept();
    co_return stateOf(calls);
}

QCoro::Task<Json> restarted() {
    VeltoCalls& calls = VeltoCalls::instance();
    co_await calls.connection().restart(false, true);
    co_return stateOf(calls);
}

// The audio received so far, the far side's loudness as it came (0 to 1, before the playback
// volume), how the selected pair runs (and its technique, "relay-udp"…), how many times the connection has been built (a restart
// builds it again) and how many restarts the engine completed.
QCoro::Task<Json> stats() {
    const std::shared_ptr<RtcPeerConnection> connection = VeltoCalls::instance().connection().peerConnection();
    if (!connection) co_return Json{{"connection", false}};
    const RtcStatsReport report = co_await connection->getStats();
    qint64 audio = 0;
    for (const Json& entry : report.ofType(QStringLiteral("inbound-rtp")))
        if (json::text(entry, "kind") == QLatin1String("audio")) audio += json::integerOr(entry, "bytesReceived");
    QString route;
    for (const Json& pair : report.ofType(QStringLiteral("candidate-pair"))) {
        if (!json::flag(pair, "selected")) continue;
        if (const Json* local = report.get(json::text(pair, "localCandidateId")))
            route = json::text(*local, "address") + QLatin1Char(' ') + json::text(*local, "candidateType");
    }
    const auto* built = dynamic_cast<const GstPeerConnection*>(connection.get());
    const std::optional<double> farLevel = CallLeveler::levelIn(report);
    co_return Json{{"connection", true},
                   {"audioBytesReceived", audio},
                   {"farLevel", farLevel ? Json(*farLevel) : Json(nullptr)},
                   {"route", route.toStdString()},
                   {"technique", CallProbe::techniqueOf(report).toStdString()},
                   {"builds", built ? built->builds() : 1},
                   {"restarts", VeltoCalls::instance().connection().restarts()}};
}

// The route to the member stored at the service, as the call engine will find it: "direct",
// "server", or empty when none is known.
QCoro::Task<Json> storedRoute(Json args) {
    const std::optional<CallRoute> route = co_await CallProbe::instance().lookup(json::integerOr(args, "with"));
    co_return Json{{"route", !route ? "" : *route == CallRoute::direct ? "direct" : "server"}};
}

// The call line of a call in the conversation with the member.
Json callLine(const Json& args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString id = QStringLiteral("call") + json::text(args, "callId");
    const Conversation* conversation = chat.conversation(Conversation::keyFor(json::integerOr(args, "with")));
    if (conversation) {
        for (const ChatLine& line : conversation->lines()) {
            if (line.id != id) continue;
            return Json{{"found", true}, {"text", line.text.toStdString()}, {"notice", line.notice}, {"fromMe", line.fromMe},
                        {"outcome", line.call ? line.call->outcome.toStdString() : std::string()},
                        {"seconds", line.call ? line.call->s : 0}};
        }
    }
    return Json{{"found", false}};
}

// `speech`: a WAV file that the microphone says in real time (once); `silent`: a microphone that
// says nothing. Else the test tone. `relayOnly`: the connections offer relay candidates alone,
// whatever the call asks, so only a relay server connects them.
void useGstreamer(const Json& args) {
    GstWebRtc::Options options = GstWebRtc::loopbackTest();
    options.output.relayOnly = json::flag(args, "relayOnly");
    const QString speech = json::text(args, "speech");
    if (!speech.isEmpty())
        options.microphone = QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! audioresample ! "
                                            "clocksync sync-to-first=true")
                                 .arg(speech);
    else if (json::flag(args, "silent"))
        options.microphone = QStringLiteral("audiotestsrc is-live=true wave=silence");
    static GstWebRtc rtc(options);
    VeltoCalls::hooks.device = []() -> RtcDevice& { return rtc; };
    VeltoCalls::hooks.stunServers = [] { return QStringList(); };
}

// Each completed restart of the engine's connection is told as the event "call_restart_done".
void tellRestarts(ClientDriver& driver) {
    static QPointer<VeltoCalls> told;
    VeltoCalls& calls = VeltoCalls::instance();
    if (told == &calls) return;
    told = &calls;
    QObject::connect(&calls, &VeltoCalls::restartDone, &calls,
                     [&driver, &calls] { driver.emitEvent("call_restart_done", Json{{"restarts", calls.connection().restarts()}}); });
}

}  // namespace

void addCallCommands(ClientDriver& driver) {
    static test::FakeRtcNetwork fakes;
    VeltoCalls::hooks.device = []() -> RtcDevice& { return fakes; };
    // Before the first call: the engine takes its STUN list when it is made.
    driver.addCommand("call_media", [](ClientDriver& self, const QString& arguments) {
        useGstreamer(arguments.trimmed().isEmpty() ? Json::object() : self.jsonArguments(arguments).value_or(Json::object()));
        self.emitEvent("call_media", Json{{"gstreamer", true}});
    });
    driver.addCommand("call_place", [](ClientDriver& self, const QString& arguments) {
        tellRestarts(self);
        if (auto args = self.jsonArguments(arguments)) self.runTask("call_placed", place(*args));
    });
    driver.addCommand("call_state", [](ClientDriver& self, const QString&) {
        self.emitEvent("call_state", stateOf(VeltoCalls::instance()));
    });
    driver.addCommand("call_accept", [](ClientDriver& self, const QString&) {
        tellRestarts(self);
        self.runTask("call_accepted", accepted());
    });
    driver.addCommand("call_decline", [](ClientDriver& self, const QString&) {
        VeltoCalls::instance().decline();
        self.emitEvent("call_declined", stateOf(VeltoCalls::instance()));
    });
    driver.addCommand("call_hang_up", [](ClientDriver& self, const QString&) {
        VeltoCalls::instance().hangUp();
        self.emitEvent("call_hung_up", stateOf(VeltoCalls::instance()));
    });
    driver.addCommand("call_mute", [](ClientDriver& self, const QString& arguments) {
        const Json args = self.jsonArguments(arguments).value_or(Json::object());
        VeltoCalls::instance().media().setMuted(json::flag(args, "on"));
        self.emitEvent("call_muted", stateOf(VeltoCalls::instance()));
    });
    driver.addCommand("call_restart", [](ClientDriver& self, const QString&) { self.runTask("call_restarted", restarted()); });
    driver.addCommand("call_stats", [](ClientDriver& self, const QString&) { self.runTask("call_stats", stats()); });
    driver.addCommand("call_route", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("call_route", storedRoute(*args));
    });
    driver.addCommand("call_record", [](ClientDriver& self, const QString&) { self.runTask("call_recorded", recorded()); });
    driver.addCommand("call_recordings", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.emitEvent("call_recordings", recordingsWith(*args));
    });
    driver.addCommand("call_line", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.emitEvent("call_line", callLine(*args));
    });
}

}  // namespace velto
