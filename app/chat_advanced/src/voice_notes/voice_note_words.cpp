#include "chat_advanced/src/voice_notes/voice_note_words.h"

#include "chat_services/src/transcripts/local_transcripts.h"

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

void VoiceNoteWords::deliver(const QString& words) {
    done_ = true;
    words_.complete(words);
}

}  // namespace velto
