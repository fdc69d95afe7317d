#pragma once
// When each "for how long" switch of a person ends (calls to voicemail, appearing offline to
// them, the person switches that features register), per signed-in account. One timer per
// switch runs the handler of its kind at the end; a handler that is missing or fails is tried
// again a minute later, for as long as it takes, so an end is never lost. The ends are kept in
// the account's "chat_timed_ends" document.
#include "platform/src/json.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ChatTimedEnds : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<>(qint64 userId)>;
    static constexpr std::chrono::seconds kRetryAfter{60};
    static inline const QString documentName = QStringLiteral("chat_timed_ends");

    // What the service reads of the account; the app's account by default.
    class Account {
    public:
        virtual qint64 userId() = 0;  // 0 while signed out
        // Calls back on every account change.
        virtual void follow(std::function<void()> changed) = 0;
        virtual std::optional<Json> read(const QString& key) = 0;
        virtual void write(const QString& key, const Json& value) = 0;

    protected:
        ~Account() = default;
    };

    // The account outlives the service.
    explicit ChatTimedEnds(Account& account, QObject* parent = nullptr);
    static ChatTimedEnds& instance();

    // The end handler of each kind; other features put entries here directly.
    std::map<QString, Handler> handlers;

    // Follows the signed-in account from the first call on; every call loads once.
    void start();
    // Records (an end) or clears (none) the end of one switch, and keeps the document.
    void set(const QString& kind, qint64 userId, std::optional<Timestamp> end);
    std::optional<Timestamp> end(const QString& kind, qint64 userId) const;

signals:
    void changed();

private:
    struct KindEnds {
        QString kind;
        std::vector<std::pair<qint64, Timestamp>> ends;  // in the order they were set
    };
    void load();
    void takeDocument(const Json& document);
    void arm(const QString& kind, qint64 userId, Timestamp end);
    QCoro::Task<> runEnd(QString kind, qint64 userId);
    void keep();
    KindEnds* kindOf(const QString& kind);
    static QString timerKey(const QString& kind, qint64 userId);

    Account& account_;
    std::vector<KindEnds> ends_;
    std::map<QString, Timer> timers_;
    qint64 loadedUser_ = 0;
    bool started_ = false;
};

}  // namespace velto
