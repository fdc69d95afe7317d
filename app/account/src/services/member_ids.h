#pragma once
// Lists of member ids as the service writes them: each entry an integer, or a text (or any
// other value) that reads as a decimal integer. Entries that do not read are dropped.
#include "platform/src/json.h"

#include <QList>
#include <QSet>

namespace velto {

// The ids of a JSON list; nothing for a value that is no list (or none).
QList<qint64> memberIdList(const Json* value);
QSet<qint64> memberIdSet(const Json* value);

}  // namespace velto
