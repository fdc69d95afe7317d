#pragma once
// Undo and redo for one text controller: snapshots of its whole value (text and selection),
// with quick bursts of typing folded into one step. It says changed() only when whether an
// undo or a redo is possible changes. The composer, the reply editor and the notes editor each
// own one; the trackpad's Undo and Redo buttons show from it and call undo() and redo().
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timestamp.h"
#include <QPointer>
#include <vector>

namespace velto {

class VeltoTextHistory : public Listenable {
    Q_OBJECT
public:
    static constexpr int maxSnapshots = 100;
    // Edits closer together than this are one step.
    static constexpr int burstMs = 700;

    explicit VeltoTextHistory(QObject* parent = nullptr);
    ~VeltoTextHistory() override;

    bool canUndo() const { return told_.first; }
    bool canRedo() const { return told_.second; }

    // Follows the controller (it stays the caller's); its current value becomes the only snapshot.
    void attach(TextController* controller);
    // The controller's current value becomes the base: nothing before it can be undone.
    void reset();
    void undo() { go(position_ - 1); }
    void redo() { go(position_ + 1); }
    // Stops following the controller.
    void dispose();

private:
    void changedText();
    void go(int index);
    void tell();

    QPointer<TextController> controller_;
    QMetaObject::Connection watch_;
    std::vector<TextValue> snapshots_;
    int position_ = -1;
    Timestamp lastChange_;  // the epoch: long past
    bool restoring_ = false;
    std::pair<bool, bool> told_{false, false};
};

}  // namespace velto
