#pragma once
// The signed-in member's trusted friends as the service keeps them: the friends who can help
// the member log in again and help find a lost device, with the times that go with them.
// Nothing changes here before the service answers; every applied answer tells the listeners.
#include "platform/src/json.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class VeltoAccount;

class TrustedZavevid : public QObject {
    Q_OBJECT
public:
    TrustedZavevid(VeltoAccount& account, std::unique_ptr<ApiClient> api);
    ~TrustedZavevid() override;
    static TrustedZavevid& instance();

    const QList<qint64>& helpers() const { return helpers_; }
    int required() const { return required_; }
    int waitMinutes() const { return waitMinutes_; }
    int accessMinutes() const { return accessMinutes_; }
    bool loaded() const { return loaded_; }
    bool trusts(qint64 userId) const { return helpers_.contains(userId); }

    // Service failures and answers of the wrong shape reach the caller. load() answers the
    // whole answer, which holds more than the setup (the find-device package reads "askable").
    QCoro::Task<Json> load();
    QCoro::Task<> save(QList<qint64> helpers, int required, std::optional<int> waitMinutes = {},
                       std::optional<int> accessMinutes = {});
    QCoro::Task<> add(qint64 userId);

    // Throws std::runtime_error on a value of the wrong type (see the .cpp for what is kept).
    void apply(const Json& answer);

signals:
    void changed();

private:
    QString token() const;

    VeltoAccount& account_;
    std::unique_ptr<ApiClient> api_;
    QList<qint64> helpers_;
    int required_ = 2;
    int waitMinutes_ = 10;
    int accessMinutes_ = 60;
    bool loaded_ = false;
};

}  // namespace velto
