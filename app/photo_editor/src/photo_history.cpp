#include "photo_editor/src/photo_history.h"

namespace velto {

PhotoHistory::PhotoHistory(PhotoDocument start, int limit) : limit_(std::max(1, limit)) {
    steps_.push_back(std::move(start));
}

void PhotoHistory::push(PhotoDocument next) {
    if (next == current()) return;
    steps_.resize(size_t(position_) + 1);
    steps_.push_back(std::move(next));
    // The history holds `limit` steps besides the picture as it was before the first of them.
    while (int(steps_.size()) > limit_ + 1) steps_.erase(steps_.begin());
    position_ = int(steps_.size()) - 1;
}

void PhotoHistory::undo() {
    if (canUndo()) --position_;
}

void PhotoHistory::redo() {
    if (canRedo()) ++position_;
}

}  // namespace velto
