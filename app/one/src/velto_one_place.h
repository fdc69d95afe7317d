#pragma once
// One tab of the home screen's bottom bar. Add-ons put places into the registry (velto_one.h)
// while the app starts; the home screen shows them in registry order.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

struct VeltoOnePlace {
    // Makes the place's page under `parent`; `actions` go into its app bar (the home screen
    // passes its profile icon), `extra` is an optional element shown with it (none from the home).
    using Builder = std::function<QWidget*(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra)>;

    QString id;  // unique within the registry
    QString icon;  // the kit's icon name
    QString label;
    // A second icon drawn instead of `icon`, at 21 units rather than 22.
    std::optional<QString> fontIcon;
    // Places the home screen knows itself ("chat", "broadcast", "map", "camera") have none.
    Builder builder;
};

}  // namespace velto
