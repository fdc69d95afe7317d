/*
 * Places a spinner inside a button and swaps it with the label, driven by one busy flag.
 */
#include "account/src/ui/busy_label.h"

#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_row_mark.h"

#include <QHBoxLayout>

namespace velto {

QWidget* addBusyDot(VeltoButton* button) {
    auto* row = new QHBoxLayout(button);
    // Without margins the spinner is centred on the whole button.
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* dot = veltoBusyDot(18, Theme::of(button).scheme.onPrimary, button);
    row->addWidget(dot, 0, Qt::AlignCenter);
    dot->hide();
    return dot;
}

void showBusy(VeltoButton* button, QWidget* dot, const QString& label, bool busy) {
    button->setText(busy ? QString() : label);
    // A busy button has empty text, so the name is set explicitly.
    button->setAccessibleName(label);
    dot->setVisible(busy);
}

}  // namespace velto
