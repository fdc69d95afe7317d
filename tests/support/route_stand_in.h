#pragma once
// A stand-in for a page that screens open by name: while it lives, opening the route keeps the
// arguments of each opening, so a test sees what a screen asked for, and shows an empty page
// that closes on the next turn of the event loop, leaving the screen that opened it in view.
// The route is gone again when the stand-in goes.
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"

#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

namespace velto {

class RouteStandIn {
public:
    explicit RouteStandIn(const QString& name) : name_(name) {
        RouteRegistry::add(name, [this](const RouteSettings& settings, QWidget* parent) -> QWidget* {
            opened.append(settings.arguments.toMap());
            auto* page = new QWidget(parent);
            QTimer::singleShot(0, page, [page] { Navigator::close(page); });
            return page;
        });
    }
    ~RouteStandIn() { RouteRegistry::remove(name_); }
    RouteStandIn(const RouteStandIn&) = delete;
    RouteStandIn& operator=(const RouteStandIn&) = delete;

    // The arguments of each opening, oldest first.
    QList<QVariantMap> opened;

    // The "userId" argument of each opening.
    QList<qint64> userIds() const {
        QList<qint64> ids;
        for (const QVariantMap& arguments : opened) ids.append(arguments.value(QStringLiteral("userId")).toLongLong());
        return ids;
    }

private:
    QString name_;
};

}  // namespace velto
