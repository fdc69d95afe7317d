// The heavy headers that most sources include, compiled once for the whole build. Only the
// headers that many files name: a precompiled header costs every compile its loading, which
// grows with its size, so Qt's umbrella headers would cost more than they save.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
