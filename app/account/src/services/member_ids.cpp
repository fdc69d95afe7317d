/*
 * Reads ids out of a JSON list, dropping entries that give none; the set form also loses order and
 * repeats.
 */
#include "account/src/services/member_ids.h"

namespace velto {

QList<qint64> memberIdList(const Json* value) {
    QList<qint64> ids;
    if (!value || !value->is_array()) return ids;
    for (const Json& entry : *value) {
        if (json::isInteger(entry)) {
            ids.append(entry.get<qint64>());
            continue;
        }
        bool ok = false;
        // The text "42" gives 42, while true becomes "true" and is dropped, as is a number beyond
        // 64 bits.
        const QString text = entry.is_string() ? json::toText(entry) : QString::fromUtf8(json::dump(entry));
        const qint64 id = text.toLongLong(&ok);
        if (ok) ids.append(id);
    }
    return ids;
}

QSet<qint64> memberIdSet(const Json* value) {
    const QList<qint64> ids = memberIdList(value);
    return QSet<qint64>(ids.begin(), ids.end());
}

}  // namespace velto
