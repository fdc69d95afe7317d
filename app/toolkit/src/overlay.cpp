/*
 * Keeps widgets stacked over a navigator's routes and works out how much of the top they reserve.
 * Inserting builds, places and raises a widget; a restack places and raises them all again in
 * insertion order, so the newest ends on top.
 */
#include "toolkit/src/overlay.h"
#include "toolkit/src/navigator.h"

namespace velto {

OverlayEntry::OverlayEntry(Builder builder, Placement placement)
    : builder_(std::move(builder)), placement_(std::move(placement)) {}

// The guarded pointer reads null once the host has deleted the widget, so it is not deleted twice.
OverlayEntry::~OverlayEntry() { delete widget_.data(); }

void OverlayEntry::remove() {
    if (overlay_) overlay_->remove(this);
}

void OverlayEntry::relayout() {
    if (!isMounted()) return;
    QRect area = overlay_->host()->rect();
    widget_->setGeometry(placement_ ? placement_(area, widget_) : area);
    if (holdsTopBand_) overlay_->updateTopBand();
}

Overlay::Overlay(QWidget* host) : QObject(host), host_(host) {}

Overlay* Overlay::of(const QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    return navigator ? navigator->overlay() : nullptr;
}

void Overlay::insert(const std::shared_ptr<OverlayEntry>& entry) {
    if (entry->isMounted()) entry->remove();
    entry->overlay_ = this;
    entry->widget_ = entry->builder_(host_);
    entry->widget_->setParent(host_);
    entries_.push_back(entry);
    // Placed before it is shown, so it does not first appear at a wrong size.
    entry->relayout();
    entry->widget_->show();
    entry->widget_->raise();
}

void Overlay::remove(OverlayEntry* entry) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() != entry) continue;
        auto keep = *it;  // the caller may hold the last other reference
        entries_.erase(it);
        entry->overlay_ = nullptr;
        if (entry->widget_) {
            entry->widget_->hide();  // removal often starts inside one of its own clicks
            entry->widget_->deleteLater();
        }
        // Cleared so that the entry's destructor, which may run when `keep` goes, leaves the
        // widget to the deferred delete.
        entry->widget_ = nullptr;
        if (entry->holdsTopBand_) updateTopBand();
        return;
    }
}

void Overlay::updateTopBand() {
    int band = 0;
    // QRect's bottom() is the last row inside: a widget at y 0, 40 high, gives 39, hence a band of
    // 40.
    for (const auto& entry : entries_)
        if (entry->holdsTopBand_ && entry->widget_) band = std::max(band, entry->widget_->geometry().bottom() + 1);
    if (band == topBand_) return;
    // Stored before the callback, because laying out the pages reads topBand().
    topBand_ = band;
    if (onTopBandChanged) onTopBandChanged();
}

void Overlay::restack() {
    for (auto& entry : entries_) {
        entry->relayout();
        if (entry->widget_) entry->widget_->raise();
    }
}

}  // namespace velto
