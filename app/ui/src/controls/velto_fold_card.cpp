/*
 * Joins a panel to the store of fold states. A press on the header runs toggle, which flips the
 * panel and records the result, while a value given by the page moves the panel and leaves the
 * store alone.
 */
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include <QVBoxLayout>

namespace velto {

VeltoFoldCard::VeltoFoldCard(VeltoFolds& folds, QString foldKey, VeltoPanelContent content,
                             std::optional<bool> open, bool initiallyOpen, QWidget* parent)
    : QWidget(parent), folds_(folds), foldKey_(std::move(foldKey)), given_(open) {
    // The store reads synchronously, so the remembered state is known before the first draw.
    folds_.load();
    open_ = open.value_or(folds_.isOpen(foldKey_, initiallyOpen));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new VeltoPanel(std::move(content), open_, [this] { toggle(); }, this);
    layout->addWidget(panel_);
}

void VeltoFoldCard::toggle() {
    open_ = !open_;
    panel_->setOpen(open_);
    folds_.set(foldKey_, open_);
}

void VeltoFoldCard::setGivenOpen(std::optional<bool> open) {
    const std::optional<bool> previous = given_;
    given_ = open;
    // If the page gave open and the user then closed the card, giving open again does not reopen
    // it.
    if (!open || open == previous || *open == open_) return;
    open_ = *open;
    panel_->setOpen(open_);
}

}  // namespace velto
