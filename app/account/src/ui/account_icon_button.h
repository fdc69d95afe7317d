#pragma once
// The round icon buttons of the account pages: an icon in the muted ink (or a given colour),
// its name as tooltip and accessible name.
#include <QColor>
#include <QString>
#include <optional>

class QToolButton;
class QWidget;

namespace velto {

QToolButton* accountIconButton(const QString& icon, const QString& name, QWidget* parent,
                               std::optional<QColor> colour = std::nullopt);

}  // namespace velto
