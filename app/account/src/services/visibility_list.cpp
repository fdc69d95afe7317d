#include "account/src/services/visibility_list.h"

namespace velto {

namespace {

QList<qint64> idsOf(const Json& object, std::string_view key) {
    QList<qint64> ids;
    const Json* list = json::member(object, key);
    if (!list || !list->is_array()) return ids;
    for (const Json& entry : *list) {
        if (json::isInteger(entry)) {
            ids.append(entry.get<qint64>());
            continue;
        }
        bool ok = false;
        const QString text = entry.is_string() ? json::toText(entry) : QString::fromUtf8(json::dump(entry));
        const qint64 id = text.toLongLong(&ok);
        if (ok) ids.append(id);
    }
    return ids;
}

}  // namespace

VisibilityList VisibilityList::fromJson(const Json& value) {
    if (!value.is_object()) return {};
    return VisibilityList{idsOf(value, "only"), idsOf(value, "except")};
}

}  // namespace velto
