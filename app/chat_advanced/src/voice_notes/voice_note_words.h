#pragma once
// The words of one recorded voice note, written on this device: they arrive once (possibly
// empty), with a percent to follow meanwhile. They run on after the review sheet closed and the
// note was sent.
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LiveRecordingTranscript;

class VoiceNoteWords {
public:
    // None when this device has no transcriber; else the words of the file, written at once.
    static std::shared_ptr<VoiceNoteWords> start(const QString& path);
    // The words heard live while the note recorded; when there were none, those written here of
    // `path`, or empty words without a path or a transcriber.
    static std::shared_ptr<VoiceNoteWords> live(std::shared_ptr<LiveRecordingTranscript> transcript,
                                                std::optional<QString> path);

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
