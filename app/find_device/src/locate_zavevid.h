#pragma once
// Reaching a member's lost devices from a friend's phone: the phone asks on the owner's behalf,
// the owner's trusted friends approve, the owner may let it go at once or deny it while it
// waits, and then the phone may ring the owner's devices, see that they are on and read their
// battery for a while. Where the devices are is never given to the phone: devices read here
// carry no place, whatever the service sends.
#include "find_device/src/find_records.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class TrustedZavevid;
class VeltoAccount;

struct LocateApproval {
    QString name;
    std::optional<bool> answer;  // none while not answered

    // Throws FindRecordError without a numeric "userId".
    static LocateApproval fromJson(const Json& value);
};

struct LocateRequest {
    qint64 id = 0;
    QString ownerName;
    QString phoneName;  // the member whose phone asked
    int required = 1;
    QString status;  // "pending", "waiting", "approved", "denied"
    QList<LocateApproval> approvals;
    std::optional<bool> myAnswer;
    std::optional<Timestamp> expiresAt;
    std::optional<Timestamp> ownerWaitEndsAt;
    int waitMinutes = 10;
    int accessMinutes = 60;

    // Throws FindRecordError without a numeric "id" or "ownerUserId", or a bad approval.
    static LocateRequest fromJson(const Json& value);

    int approved() const;
    // "1 minute", "90 minutes", "1 hour", "2 hours".
    static QString duration(int minutes);
};

class LocateZavevid : public QObject {
    Q_OBJECT
public:
    struct Askable {
        qint64 userId = 0;
        QString name;
        bool operator==(const Askable&) const = default;
    };

    LocateZavevid(VeltoAccount& account, TrustedZavevid& trusted, std::unique_ptr<ApiClient> api);
    ~LocateZavevid() override;
    static LocateZavevid& instance();

    const QList<Askable>& askable() const { return askable_; }
    const QList<LocateRequest>& asked() const { return asked_; }
    const QList<LocateRequest>& fromThisPhone() const { return fromThisPhone_; }
    const QList<LocateRequest>& aboutMe() const { return aboutMe_; }
    // The requests about this member that wait for their answer.
    QList<LocateRequest> awaitingMe() const;

    // Service failures and malformed answers reach the caller.
    QCoro::Task<> loadRequests();
    QCoro::Task<> loadSetup();
    // The request the service made; a failed reload after it is only a debug line.
    QCoro::Task<LocateRequest> ask(qint64 ownerUserId);
    QCoro::Task<> answer(qint64 requestId, bool approve);
    QCoro::Task<> ownerAnswer(qint64 requestId, bool approve);
    QCoro::Task<> end(qint64 requestId);
    // The owner's devices, without their places.
    QCoro::Task<QList<FoundDevice>> devices(qint64 requestId);
    QCoro::Task<FindAsk> command(qint64 requestId, qint64 deviceId, QString command,
                                 std::optional<double> volume = std::nullopt, bool wait = false);
    QCoro::Task<FindAsk> follow(qint64 requestId, qint64 commandId);
    // A foreground push of kind "locate": reloads, failures ignored.
    void pushed();

    static Json payloadFor(std::optional<double> volume, bool wait);

signals:
    void changed();

private:
    QCoro::Task<> postThenReload(QString path, Json body);
    QString token() const;

    VeltoAccount& account_;
    TrustedZavevid& trusted_;
    std::unique_ptr<ApiClient> api_;
    QList<Askable> askable_;
    QList<LocateRequest> asked_;
    QList<LocateRequest> fromThisPhone_;
    QList<LocateRequest> aboutMe_;
};

}  // namespace velto
