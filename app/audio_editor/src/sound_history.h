#pragma once
// The states of one audio edit as WAV files in the recording's own work folder: where the edit
// started, each step's result and the undo cursor among them, and the clip that Copy keeps. At
// most 30 states are kept, fewer when their files pass `byteLimit` (an hour of sound is over half
// a gigabyte a state); a file that no state, the start or the clip uses any more is deleted.
// The audio editor page walks it for undo and redo and names its current state in the draft.
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

class SoundHistory {
public:
    static constexpr int limit = 30;
    static constexpr qint64 byteLimit = qint64(4) << 30;

    // The folder the states are written in, made by the page before anything is.
    void setFolder(const QString& folder) { folder_ = folder; }
    QString folder() const { return folder_; }
    // A new WAV path in the folder; a name left in the same millisecond is passed over, never
    // written over.
    QString fresh(const QString& prefix);

    // One state, `start`; `copied` when it is the recording's fresh copy rather than a draft's
    // work resumed, so that it counts as unchanged. `clip` is a kept clip to take over.
    void begin(const QString& start, bool copied, std::optional<QString> clip);
    // Deletes every file of the folder but the first state and the clip.
    void sweep() const;
    // The result of a step after the current state: the states after the current one go, and
    // the oldest when there are more than the limit or the kept files pass the byte limit; the
    // current state always stays.
    void push(const QString& path);
    // The cursor after undo or redo showed that state.
    void moveTo(int index) { current_ = index; }
    // Deletes the whole folder.
    void remove() const;

    const QStringList& states() const { return states_; }
    int current() const { return current_; }
    QString currentWav() const { return current_ >= 0 ? states_[current_] : QString(); }
    bool canUndo() const { return current_ >= 1; }
    bool canRedo() const { return current_ < states_.size() - 1; }
    // The current state is a step's result, not the recording's fresh copy.
    bool moved() const { return current_ >= 0 && currentWav() != copied_; }

    std::optional<QString> clip() const { return clip_; }
    // The new clip takes the old one's place; the old file goes unless a state is it.
    void setClip(const QString& path);

private:
    void forget(const QString& path) const;
    qint64 keptBytes() const;

    QString folder_;
    QStringList states_;
    int current_ = -1;
    std::optional<QString> copied_;
    std::optional<QString> clip_;
    int freshCounter_ = 0;
};

}  // namespace velto
