/*
 * Swaps the page in the gate's layout; a replaced page is deleted only from the event loop, so it
 * may trigger its own replacement.
 */
#include "toolkit/src/ui/gate_page.h"

#include <QLayout>

namespace velto {

void showGatePage(QWidget* gate, QPointer<QWidget>& shown, const QWidget* kept, QWidget* page) {
    if (shown == page) return;
    if (shown) {
        shown->hide();
        if (shown != kept) shown->deleteLater();
    }
    shown = page;
    gate->layout()->addWidget(page);
    page->show();
}

}  // namespace velto
