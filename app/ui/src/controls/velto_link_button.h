#pragma once
// A flat button whose label (and optional leading icon) is drawn in the primary colour, for the
// small actions under a list or beside a picker. Its accessible name is its label.
#include <QPushButton>
#include <QString>

namespace velto {

// `iconSize` 0 takes the theme's large spacing.
QPushButton* veltoLinkButton(const QString& label, QWidget* parent, const QString& icon = {}, int iconSize = 0);

}  // namespace velto
