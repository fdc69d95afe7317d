#include "toolkit/src/ui/rebuild.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit/src/ui/flush_layouts.h"
#include <QVBoxLayout>

namespace velto {

Rebuild::Rebuild(Listenable* listenable, Builder build, QWidget* keptChild, QWidget* parent)
    : QWidget(parent), build_(std::move(build)), kept_(keptChild) {
    flushColumn(this);
    if (kept_) kept_->setParent(this);
    if (listenable) connect(listenable, &Listenable::changed, this, &Rebuild::rebuild);
    rebuild();
}

void Rebuild::rebuild() {
    // Lift the kept child out first, so deleting the old content does not take it along.
    if (kept_ && kept_->parentWidget() != this) {
        kept_->hide();
        kept_->setParent(this);
    }
    if (content_) {
        // Deleted later: the change often comes from a click inside the old content.
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    content_ = build_(kept_);
    if (content_) {
        layout()->addWidget(content_);
        content_->show();
    }
    if (kept_) kept_->show();
}

}  // namespace velto
