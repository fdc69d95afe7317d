#pragma once
// The queue that carries pin and mute changes of chats to the service, and applies the
// service's marks on this device while nothing waits to be sent. A mark is "pin|<chat>" or
// "mute|<chat>"; the state itself is read when the mark is sent. The mute state belongs to
// the chat engine, which fills the two hook slots.
#include "api_client/src/api_client.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatPins;
class Preferences;

struct MarksAccount {
    qint64 userId = 0;  // 0 when nobody is signed in
    QString token;
};

class ChatMarks : public QObject {
    Q_OBJECT
public:
    // Hook slots of the chat engine: its muted chats with their ends (none: until unmuted), and
    // its mute operation, which must not send a mark back.
    struct Hooks {
        std::function<QMap<QString, std::optional<Timestamp>>()> mutedChats;
        std::function<void(const QString& chatKey, bool muted, std::optional<Timestamp> until)> setMuted;
        VELTO_HOOK_FIELDS(mutedChats, setMuted)
    };
    static inline Hooks hooks;

    ChatMarks(Preferences& prefs, ApiClient& api, ChatPins& pins, std::function<MarksAccount()> account,
              QObject* parent = nullptr);
    // The process-wide one, on the signed-in account and this device's preferences.
    static ChatMarks& instance();

    // One run at a time; callers during a run share it.
    QCoro::Task<> sync();
    // Queues a mark of kind "pin" or "mute" and sends it at once when signed in.
    void changed(const QString& kind, const QString& chatKey);

    QStringList unsent() const;

private:
    QCoro::Task<> send(QString mark, QString token);
    QCoro::Task<> runSync();
    void apply(const Json& marks);
    void setUnsent(const QStringList& marks);

    Preferences& prefs_;
    ApiClient& api_;
    ChatPins& pins_;
    std::function<MarksAccount()> account_;
    SharedRun<void> run_;
};

}  // namespace velto
