#pragma once
// The session relay of the test service ("/api/relay/<token>/<action>", routes/relay_routes.cpp),
// in memory, by our own rules: one live host registration per token (a second gets 4409);
// guests "g1", "g2", … (more than 11 get 4429); a frame queue with growing cursors per channel;
// the host sees "open" and "close" events; a channel not heard from for the idle time expires
// (4408); an unknown token or key gives 4404, a guest whose host went 4410, a token that is
// not 8 characters of the session alphabet 4400. "meet" and "crossed": the smaller token stays
// host. Refusals answer the code less 4000 as status, with "closeCode" and "error".
//
// In-process tests steer it through these functions; program tests through the "/test/relay/"
// routes with the same names.
#include <QMap>
#include <QString>
#include <chrono>

namespace velto {

class TestService;

namespace session_relay {

// The pace the relay gives ("pollAfterMs") and how long a silent channel lives.
void setPace(TestService& service, std::chrono::milliseconds pollAfter, std::chrono::seconds idleTimeout);
// The service forgets the host registration of `token`, as a restarted relay would; its guests
// hear that the host went.
void dropHost(TestService& service, const QString& token);
// The next `times` calls of `action` ("host", "guest", "receive", "send", "leave", "meet") are
// refused with `closeCode`.
void forceClose(TestService& service, const QString& action, int closeCode, int times = 1);
// The next call of `action` is held unanswered until TestService::answerDelayed.
void hold(TestService& service, const QString& action);
// Calls of `action` the relay answered (held calls count once answered).
int calls(TestService& service, const QString& action);
// The relay's guest ids of the session of `token`, in order of joining.
QStringList guestsOf(TestService& service, const QString& token);

}  // namespace session_relay

}  // namespace velto
