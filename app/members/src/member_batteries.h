#pragma once
// Members' shared battery readings as the friends list and member profiles report them, by
// member, so every picture and page shows the same one. Nothing is kept on disk.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <optional>

namespace velto {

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

    static MemberBatteries& instance();

    std::optional<MemberBattery> of(qint64 userId) const;
    // A reading older than the known one is ignored; none removes the known one. One
    // notification when anything changed.
    void update(const Changes& readings);
    void set(qint64 userId, std::optional<MemberBattery> battery);

signals:
    void changed();

private:
    QHash<qint64, MemberBattery> readings_;
};

}  // namespace velto
