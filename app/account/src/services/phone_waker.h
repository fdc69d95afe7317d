#pragma once
// Asks the service to wake members' phones so that they come online to answer (calls, finding
// a device), never the same member twice within 10 minutes, and passes on the members whose
// phones answered. Member pages and the friends refresh wake; start-up reports the answers.
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class VeltoAccount;

class PhoneWaker : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kWakeEvery{600};
    static constexpr int kBatch = 200;

    PhoneWaker(VeltoAccount& account, std::unique_ptr<ApiClient> api);
    ~PhoneWaker() override;
    static PhoneWaker& instance();

    // The ids the service woke. Never fails: a failing batch is one debug line, and its members
    // still count as woken for 10 minutes.
    QCoro::Task<QList<qint64>> wake(QList<qint64> userIds);
    // Passes the id on through answers() when it is above 0.
    void answered(qint64 userId);

signals:
    // The members whose phones answered a wake-up.
    void answers(qint64 userId);

private:
    VeltoAccount& account_;
    std::unique_ptr<ApiClient> api_;
    QHash<qint64, Timestamp> wokenAt_;
};

}  // namespace velto
