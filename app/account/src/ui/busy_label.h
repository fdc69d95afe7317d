#pragma once
// The main button of the account's forms holds a small spinner in place of its label while its
// work runs; its accessible name stays the label.
#include <QString>

class QWidget;

namespace velto {

class VeltoButton;

// Puts a hidden spinner of 18 units into the button; give it to showBusy.
QWidget* addBusyDot(VeltoButton* button);
void showBusy(VeltoButton* button, QWidget* dot, const QString& label, bool busy);

}  // namespace velto
