/*
 * Keeps whole text values in a list, with position_ pointing at the one the controller now holds.
 * The controller's changed signal feeds changedText, which adds or overwrites snapshots, while go
 * moves the index and writes a snapshot back. Whatever moves the index or changes the list's
 * length then calls tell, because canUndo and canRedo read only the pair stored there.
 */
#include "ui/src/text/velto_text_history.h"
#include "toolkit_core/src/clock.h"

namespace velto {

VeltoTextHistory::VeltoTextHistory(QObject* parent) : Listenable(parent) {}

VeltoTextHistory::~VeltoTextHistory() { dispose(); }

void VeltoTextHistory::attach(TextController* controller) {
    if (controller == controller_ && controller) return;
    QObject::disconnect(watch_);
    controller_ = controller;
    snapshots_.clear();
    position_ = -1;
    if (controller_) {
        watch_ = connect(controller_, &TextController::changed, this, &VeltoTextHistory::changedText);
        snapshots_.push_back(controller_->value());
        position_ = 0;
    }
    tell();
}

void VeltoTextHistory::reset() {
    if (!controller_) return;
    snapshots_ = {controller_->value()};
    position_ = 0;
    lastChange_ = Timestamp();
    tell();
}

void VeltoTextHistory::dispose() {
    QObject::disconnect(watch_);
    controller_ = nullptr;
}

void VeltoTextHistory::changedText() {
    if (!controller_ || restoring_ || position_ < 0) return;
    const TextValue now = controller_->value();
    if (now.text == snapshots_[size_t(position_)].text) {
        // Only the caret or the selection moved: undo comes back to where it was last seen.
        snapshots_[size_t(position_)] = now;
        return;
    }
    snapshots_.erase(snapshots_.begin() + position_ + 1, snapshots_.end());
    const Timestamp time = Clock::nowUtc();
    // At the base an edit opens a step whatever its time, or the text to go back to would be
    // overwritten. The wait counts from the previous edit, not from the step's start: edits at 0,
    // 600 and 1200 ms make one step.
    const bool opensStep = position_ <= 0 || (time.micros() - lastChange_.micros()) >= qint64(burstMs) * 1000;
    if (opensStep) {
        snapshots_.push_back(now);
        if (int(snapshots_.size()) > maxSnapshots) snapshots_.erase(snapshots_.begin());
        position_ = int(snapshots_.size()) - 1;
    } else {
        snapshots_[size_t(position_)] = now;
    }
    lastChange_ = time;
    tell();
}

void VeltoTextHistory::go(int index) {
    if (!controller_ || index < 0 || index >= int(snapshots_.size())) return;
    position_ = index;
    // Back at the epoch, so the next edit opens a step instead of overwriting the restored
    // snapshot.
    lastChange_ = Timestamp();
    struct Restoring {
        bool& flag;
        explicit Restoring(bool& f) : flag(f) { flag = true; }
        ~Restoring() { flag = false; }
    } restoring(restoring_);
    controller_->setValue(snapshots_[size_t(index)]);
    tell();
}

void VeltoTextHistory::tell() {
    const std::pair<bool, bool> now{position_ > 0, position_ >= 0 && position_ < int(snapshots_.size()) - 1};
    if (now == told_) return;
    told_ = now;
    emit changed();
}

}  // namespace velto
