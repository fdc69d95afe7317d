// The heavy headers of the readers' sources, compiled once by scripts/fuzz: parsing them was
// most of each file's compile.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
