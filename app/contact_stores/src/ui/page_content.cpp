/*
 * Swaps a page's content widget for an empty one under the same frame and hands back its column to
 * fill.
 */
#include "contact_stores/src/ui/page_content.h"

#include "toolkit/src/theme.h"
#include "ui/src/page_frame.h"

#include <QVBoxLayout>

namespace velto {

QVBoxLayout* freshContent(QWidget*& content, PageFrame& frame, int stretch) {
    if (content) {
        content->hide();
        content->deleteLater();
    }
    // The caller's own pointer is updated through the reference, so its next call finds this
    // widget to retire.
    content = new QWidget(frame.body());
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    const int m = Theme::of(&frame).metrics.spacing.l;
    column->setContentsMargins(m, m, m, m);
    frame.bodyLayout()->addWidget(content, stretch);
    return column;
}

}  // namespace velto
