// The session screens' ways out of a session (a participant's conversation page, and the thread
// to the member's own other devices on the Yourself page), and the alerts that follow the
// holder's current session.
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "one/src/service_wiring.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_alerts.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

SubsystemWiring sessionScreensWiring() {
    using wiring::set;
    return {QStringLiteral("session share screens"),
            {
                set(VELTO_SLOT(SessionAlerts::hooks.openOwnDevices), [](QWidget* context) {
                        startTask(QStringLiteral("session own devices"),
                                  YourselfPage::openThread(context, ChatThread::otherDevices));
                    }),
                set(VELTO_SLOT(VeltoSessions::hooks.watchAlerts), [](SessionController& session) {
                                                                      SessionAlerts::instance().watch(&session);
                                                                  }),
                set(VELTO_SLOT(VeltoSessions::hooks.forgetAlerts), [](SessionController& session) {
                                                                       SessionAlerts::instance().forget(&session);
                                                                   }),
            }};
}

}  // namespace velto
