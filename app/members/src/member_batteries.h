#pragma once
// Members' shared battery readings as the friends list and member profiles report them, by
// member, so every picture and page shows the same one, and the asks for a fresh reading from
// a member's phone. Nothing is kept on disk.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class VeltoAccount;

struct MemberBattery {
    int percent = 0;  // 0 to 100
    std::optional<bool> charging;  // none when the charging state is not shared
    std::optional<Timestamp> at;

    // None unless the value is an object with a numeric "percent".
    static std::optional<MemberBattery> fromJson(const Json& value);
    bool operator==(const MemberBattery&) const = default;
};

class MemberBatteries : public QObject {
    Q_OBJECT
public:
    using Changes = QHash<qint64, std::optional<MemberBattery>>;

    static constexpr std::chrono::milliseconds rereadEvery{2500};
    static constexpr std::chrono::seconds answerWithin{20};

    // Asks go through the signed-in account's own client.
    MemberBatteries();
    MemberBatteries(VeltoAccount& account, std::unique_ptr<ApiClient> api);
    ~MemberBatteries() override;
    static MemberBatteries& instance();

    std::optional<MemberBattery> of(qint64 userId) const;
    // A reading older than the known one is ignored; none removes the known one. One
    // notification when anything changed.
    void update(const Changes& readings);
    void set(qint64 userId, std::optional<MemberBattery> battery);

    bool asking(qint64 userId) const { return asking_.contains(userId); }
    // Asks the member's phones for a fresh reading, then runs `reread` (which reloads the
    // member and sets their reading) every 2.5 s until the reading changes or 20 s pass. None
    // once it changed (or while another ask for them runs), else the sentence for the member.
    QCoro::Task<std::optional<QString>> ask(qint64 userId, std::function<QCoro::Task<>()> reread);
    // One ask without waiting for the reading; false when it failed.
    QCoro::Task<bool> askOnce(qint64 userId);

signals:
    void changed();

private:
    QCoro::Task<std::optional<QString>> askAndReread(qint64 userId, std::function<QCoro::Task<>()> reread);
    QCoro::Task<> post(qint64 userId);
    VeltoAccount& account() const;
    ApiClient& api();

    VeltoAccount* account_ = nullptr;
    std::unique_ptr<ApiClient> api_;
    QHash<qint64, MemberBattery> readings_;
    QSet<qint64> asking_;
};

}  // namespace velto
