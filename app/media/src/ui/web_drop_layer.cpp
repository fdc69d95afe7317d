/*
 * Fills itself with the one page it is given; adding the page to the marginless layout also makes
 * this layer its parent.
 */
#include "media/src/ui/web_drop_layer.h"

#include <QVBoxLayout>

namespace velto {

WebDropLayer::WebDropLayer(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
}

}  // namespace velto
