#pragma once
// The editor's undo history: every change is one step holding the document after it. The
// oldest steps go once there are more than the limit.
#include "photo_editor/src/photo_document.h"

#include <vector>

namespace velto {

class PhotoHistory {
public:
    PhotoHistory(PhotoDocument start, int limit);

    const PhotoDocument& current() const { return steps_[size_t(position_)]; }
    // Drops the steps that were undone and adds this one; nothing when it changes nothing.
    void push(PhotoDocument next);
    // The current step changed in place, with no step of its own (the picture as opened).
    void replaceCurrent(PhotoDocument document) { steps_[size_t(position_)] = std::move(document); }
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ + 1 < int(steps_.size()); }
    void undo();
    void redo();
    int size() const { return int(steps_.size()); }
    int position() const { return position_; }

private:
    std::vector<PhotoDocument> steps_;
    int position_ = 0;
    int limit_;
};

}  // namespace velto
