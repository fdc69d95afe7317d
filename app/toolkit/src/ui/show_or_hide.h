#pragma once
// Showing or hiding a part of a page. A part not hidden is shown with its parent, and asking a
// part of a page not yet shown to show lays it out there and then, at a size it will not keep:
// only a part that is hidden is asked to show. Hiding is always asked, so that the part stays
// hidden wherever it goes next.
#include <QWidget>

namespace velto {

inline void showOrHide(QWidget* part, bool shown) {
    if (!shown) part->hide();
    else if (part->isHidden()) part->show();
}

}  // namespace velto
