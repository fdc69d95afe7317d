/*
 * Writes the words of a voice note in a background task and hands them over once, either from the
 * sound file or from a live transcript with the file as the fallback. start and live return their
 * object at once, and the task keeps it alive until deliver has run. Percent reports reach that
 * object through weak references only.
 */
#include "chat_advanced/src/voice_notes/voice_note_words.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "live_transcriber/src/live_recording_transcript.h"
#include "toolkit_core/src/deferred.h"

namespace velto {

std::shared_ptr<VoiceNoteWords> VoiceNoteWords::start(const QString& path) {
    if (!LocalTranscripts::hooks.chunkedTranscriber) return nullptr;
    auto words = std::make_shared<VoiceNoteWords>();
    startTask(QStringLiteral("voice note words"), [](std::shared_ptr<VoiceNoteWords> words, QString path) -> QCoro::Task<> {
        std::weak_ptr<VoiceNoteWords> watched = words;
        auto writing = LocalTranscripts::wordsOf(path, [watched](int percent) {
            if (auto still = watched.lock()) still->percent_.setValue(percent);
        });
        const QString written = co_await writing;
        words->deliver(written);
    }(words, path));
    return words;
}

std::shared_ptr<VoiceNoteWords> VoiceNoteWords::live(std::shared_ptr<LiveRecordingTranscript> transcript,
                                                    std::optional<QString> path) {
    auto words = std::make_shared<VoiceNoteWords>();
    startTask(QStringLiteral("voice note live words"),
              [](std::shared_ptr<VoiceNoteWords> words, std::shared_ptr<LiveRecordingTranscript> transcript,
                 std::optional<QString> path) -> QCoro::Task<> {
                  auto hearing = transcript->words().wait();
                  // No value and blank words both count as nothing heard and lead on to the file.
                  const QString heard = (co_await hearing).value_or(QString()).trimmed();
                  // Resumed from inside the transcript, which must not go before it returns.
                  Deferred::call([transcript = std::move(transcript)] {});
                  if (!heard.isEmpty()) {
                      words->deliver(heard);
                      co_return;
                  }
                  // Without a path or a transcriber empty words are still delivered, or whoever
                  // waits on words() would never go on.
                  const std::shared_ptr<VoiceNoteWords> written = path ? start(*path) : nullptr;
                  if (!written) {
                      words->deliver(QString());
                      co_return;
                  }
                  std::weak_ptr<VoiceNoteWords> watched = words;
                  // The raw pointer lasts because the connection hangs on written's own percent_;
                  // capturing the shared pointer here would make written keep itself alive.
                  QObject::connect(&written->percent_, &Listenable::changed, &written->percent_, [watched, written = written.get()] {
                      if (auto still = watched.lock()) still->percent_.setValue(written->percent_.value());
                  });
                  auto writing = written->words();
                  words->deliver(co_await writing);
              }(words, std::move(transcript), std::move(path)));
    return words;
}

void VoiceNoteWords::deliver(const QString& words) {
    // Set before complete, so that code resumed by it already finds done() true.
    done_ = true;
    words_.complete(words);
}

}  // namespace velto
