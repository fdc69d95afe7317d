#pragma once
// One row of the people picker: a person, a circle (which stands for its members), a chat's
// thread, or a special row pinned on top such as the feed. Its key is what gets ticked.
#include "toolkit_core/src/listenable.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {


// The options line under a row: a summary and, when open, the options themselves.
struct PickOptions {
    std::function<QString()> summary;
    std::function<QWidget*(QWidget* parent)> builder;
    QPointer<Listenable> listenable;  // the options object; says changed() when they change
    QString label = QStringLiteral("Options");
};

struct PickRow {
    QString key;
    QString name;
    qint64 userId = 0;
    QList<qint64> members;  // only a circle row has any
    std::optional<QString> icon;
    std::optional<QString> subtitle;
    std::optional<QColor> colour;
    bool thread = false;
    std::optional<QString> pin;
    QVariant value;
    qint64 circleId = 0;
    bool top = false;
    std::shared_ptr<PickOptions> options;

    bool isCircle() const { return !members.isEmpty(); }
    bool isPerson() const { return userId > 0 && !thread && !isCircle(); }
    // The second line: the subtitle, else for a circle what ticking it picks.
    std::optional<QString> line() const;

    static QString personKey(qint64 userId) { return QStringLiteral("u") + QString::number(userId); }
    // The name falls back to the friends list's label, the subtitle to the pin.
    static PickRow person(qint64 userId, std::optional<QString> name = {}, std::optional<QString> pin = {},
                          std::optional<QString> subtitle = {}, QVariant value = {});
};

// An extra action above the list that makes a row (a member found some other way).
struct PickExtra {
    bool alone = false;  // the row it makes is the whole answer
    QString icon;
    QString label;
    std::function<QCoro::Task<std::optional<PickRow>>(QWidget* context)> make;
};

}  // namespace velto
