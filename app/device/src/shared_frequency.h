#pragma once
// Contact-use counts that other apps share, merged with this app's own. Only offered where the
// system lets apps share them; this platform does not, so there are never others.
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

using ContactUses = QHash<QString, qint64>;  // contact id to how often it was used

class SharedFrequency {
public:
    // Empty at once here: the shared-frequency channel is never called on this platform.
    static QCoro::Task<QList<ContactUses>> others();
    // For every id, the largest count seen in base and others.
    static ContactUses merge(const ContactUses& base, const QList<ContactUses>& others);
};

}  // namespace velto
