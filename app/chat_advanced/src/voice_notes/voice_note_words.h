#pragma once
// The words of one recorded voice note, written on this device: they arrive once (possibly
// empty), with a percent to follow meanwhile. They run on after the review sheet closed and the
// note was sent.
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class VoiceNoteWords {
public:
    // None when this device has no transcriber; else the words of the file, written at once.
    static std::shared_ptr<VoiceNoteWords> start(const QString& path);

    ValueNotifier<int>& percent() { return percent_; }
    bool done() const { return done_; }
    QCoro::Task<QString> words() const { return words_.wait(); }

private:
    void deliver(const QString& words);

    ValueNotifier<int> percent_{0};
    bool done_ = false;
    Completion<QString> words_;
};

}  // namespace velto
