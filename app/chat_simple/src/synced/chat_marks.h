#pragma once
// The queue that carries pin and mute changes of chats to the service, and applies the
// service's marks on this device while nothing waits to be sent. A mark is "pin|<chat>" or
// "mute|<chat>"; the state itself is read when the mark is sent. The mute state belongs to
// the chat engine, which the queue reaches through its host.
#include "api_client/src/api_client.h"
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

// What the queue reads of the app: the signed-in account, and the chat engine's muted chats
// with their ends (none: until unmuted) and its mute operation, which must not send a mark back.
class MarksHost {
public:
    virtual MarksAccount account() = 0;
    virtual QMap<QString, std::optional<Timestamp>> mutedChats() = 0;
    virtual void setMuted(const QString& chatKey, bool muted, std::optional<Timestamp> until) = 0;

protected:
    ~MarksHost() = default;
};

class ChatMarks : public QObject {
    Q_OBJECT
public:
    // The host outlives the queue.
    ChatMarks(Preferences& prefs, ApiClient& api, ChatPins& pins, MarksHost& host, QObject* parent = nullptr);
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
    MarksHost& host_;
    SharedRun<void> run_;
};

}  // namespace velto
