// Driver commands of the call engine: place a call, read its state, decline the ringing call.
// The driver's calls run over fake peer connections; their signals go through the real chat.
#include "chat_advanced/src/services/calls/install_calls.h"
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "fake_peer_connection.h"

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

Json stateOf(const VeltoCalls& calls) {
    return Json{{"phase", phaseName(calls.phase())},
                {"callId", calls.callId().value_or(QString()).toStdString()},
                {"peer", calls.peerUserId()},
                {"status", calls.status().value_or(QString()).toStdString()},
                {"outcome", calls.outcome().toStdString()}};
}

QCoro::Task<Json> place(Json args) {
    VeltoCalls& calls = VeltoCalls::instance();
    co_await calls.call(json::integerOr(args, "to"), json::text(args, "name"), json::flag(args, "video", true));
    co_return stateOf(calls);
}

}  // namespace

void addCallCommands(ClientDriver& driver) {
    installCalls();
    static test::FakePeerNetwork connections;
    VeltoCalls::hooks.openConnection = [](bool video) { return connections.open(video); };
    driver.addCommand("call_place", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("call_placed", place(*args));
    });
    driver.addCommand("call_state", [](ClientDriver& self, const QString&) {
        self.emitEvent("call_state", stateOf(VeltoCalls::instance()));
    });
    driver.addCommand("call_decline", [](ClientDriver& self, const QString&) {
        VeltoCalls::instance().decline();
        self.emitEvent("call_declined", stateOf(VeltoCalls::instance()));
    });
}

}  // namespace velto
