#pragma once
// The broadcast of members' picture changes: the member-picture cache listens and fetches
// again. Only listeners connected at the time hear a change; nothing is kept.
#include <QHash>
#include <QObject>
#include <optional>

#include "toolkit_core/src/timestamp.h"

namespace velto {

struct MemberPictureChange {
    qint64 userId = 0;
    std::optional<Timestamp> at;
    bool fresh = false;  // fetch the picture at once
    bool operator==(const MemberPictureChange&) const = default;
};

class MemberPictureNews : public QObject {
    Q_OBJECT
public:
    static MemberPictureNews& instance();

    // One change (not fresh) per member id above 0, in the order given.
    void changedAt(const QList<QPair<qint64, std::optional<Timestamp>>>& times);
    void add(const MemberPictureChange& change);

signals:
    void changed(const velto::MemberPictureChange& change);
};

}  // namespace velto
