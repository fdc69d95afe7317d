/*
 * Clicks near the corner of the open modal's barrier, so a modal must be showing.
 */
#include "kit_screen.h"
#include <QTest>

namespace velto::testing_kit {

void KitScreen::tapOutside() const {
    QWidget* barrier = modal()->barrier();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
}

}  // namespace velto::testing_kit
