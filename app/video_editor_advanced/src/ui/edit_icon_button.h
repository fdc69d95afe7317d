#pragma once
// The media editor's flat 22 px icon button, named by its tip for screen readers; the
// transport, the zoom row and the selection bar are made of them.
#include <QString>

class QToolButton;
class QWidget;

namespace velto {

QToolButton* editIconButton(const QString& icon, const QString& tip, QWidget* parent);

}  // namespace velto
