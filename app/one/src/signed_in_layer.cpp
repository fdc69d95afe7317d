/*
 * Moves one page widget between this layer's own layout and a PinnedChips bar as the account gate
 * opens and closes.
 */
#include "one/src/signed_in_layer.h"

#include "account/src/ui/velto_account_gate.h"
#include "one/src/velto_one.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/bars/pinned_chips.h"

#include <QVBoxLayout>

namespace velto {

SignedInLayer::SignedInLayer(const std::function<QWidget*(QWidget* parent)>& page, QWidget* parent)
    : QWidget(parent), content_(page(this)) {
    if (!content_) content_ = new QWidget(this);
    QVBoxLayout* layout = flushColumn(this);
    layout->addWidget(content_, 1);
    connect(&VeltoAccountGate::open(), &Listenable::changed, this, &SignedInLayer::follow);
    // The signal tells only of later changes, so the present state is applied by hand.
    follow();
}

void SignedInLayer::follow() {
    const bool open = VeltoAccountGate::open().value();
    // chips_ doubles as the record of the current state; deleting the bar clears the QPointer.
    if (open == bool(chips_)) return;
    if (open) {
        chips_ = new PinnedChips(VeltoOne::hooks.chipSources, hooks.wrapPage ? hooks.wrapPage(content_) : content_, true, this);
        layout()->addWidget(chips_);
    } else {
        // Take the page back before the chips go, so it outlives them.
        content_->setParent(this);
        layout()->addWidget(content_);
        delete chips_;
    }
    // Qt hides a widget when its parent changes.
    content_->show();
}

}  // namespace velto
