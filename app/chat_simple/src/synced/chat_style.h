#pragma once
// Which chat interface is in use (simple or advanced) and whether the member's own chat stays
// at the top of the chats list. The interface follows the member's app settings on the
// service unless the app forces one (start-up forces advanced); keep-at-top stays on the
// device.
#include "api_client/src/api_client.h"
#include "chat_simple/src/models/chat_status.h"
#include "toolkit_core/src/hooks.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

struct StyleAccount {
    bool signedIn = false;
    QString token;
};

class ChatStyle : public QObject {
    Q_OBJECT
public:
    // When set, overrides the stored interface and stops its synchronisation.
    struct Hooks {
        std::optional<ChatInterface> forced;
        VELTO_HOOK_FIELDS(forced)
    };
    static inline Hooks hooks;

    ChatStyle(Preferences& prefs, ApiClient& api, std::function<StyleAccount()> account, QObject* parent = nullptr);
    // The process-wide one, on the signed-in account and this device's preferences.
    static ChatStyle& instance();

    QCoro::Task<> load();
    bool advanced() const { return hooks.forced.value_or(stored_) == ChatInterface::advanced; }
    ChatInterface stored() const { return stored_; }
    bool keepYourselfAtTop() const { return keepYourselfAtTop_; }
    void setKeepYourselfAtTop(bool value);
    // Does nothing while an interface is forced or nobody is signed in.
    QCoro::Task<> sync();

signals:
    void changed();

private:
    QCoro::Task<> upload(StyleAccount account);

    Preferences& prefs_;
    ApiClient& api_;
    std::function<StyleAccount()> account_;
    ChatInterface stored_ = ChatInterface::simple;
    bool keepYourselfAtTop_ = true;
    bool loaded_ = false;
};

}  // namespace velto
