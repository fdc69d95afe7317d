// Voice notes: the recording bar with its clock and level meter on a recorder without a
// microphone, without and with the words heard live, the review sheet while its words are written and with them, and the question
// about the composer's words.
#include "gallery.h"

#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"
#include "chat_advanced/src/voice_notes/ui/voice_note_sheet.h"
#include "chat_advanced/src/voice_notes/voice_note_words.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/live_transcript_feed.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The fakes are a function static, built at first use and kept for the rest of the program, so the
// page builders and the waiting lambdas all reach the same object.
FakeAudioRecorders& voiceRecorders() {
    static FakeAudioRecorders fakes;
    return fakes;
}

// Stands in as the page where the real content is a sheet: the sheet is opened over this empty
// widget by the last entry of the page's row in the table below.
QWidget* blank(QWidget* host) { return new QWidget(host); }

QWidget* recordingBar(QWidget* host) {
    // The fakes are shared between pages, so `next` goes back to its defaults before this page
    // sets its own level; otherwise settings left by an earlier page would carry over.
    voiceRecorders().next = {};
    voiceRecorders().next.amplitude = -12;
    auto mic = MicRecording::make();
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("velto-gallery-voice.m4a");
    // The start runs as a task of its own, so recording may not have begun when this line returns.
    // The spin further down waits for it.
    startTask("gallery", mic->start(path, RecorderConfig{}));
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    // 7'000'000 microseconds before now, so the bar's clock has 7 seconds to show although no time
    // is really spent recording.
    const Timestamp started = Timestamp::fromMicros(Clock::nowUtc().micros() - 7'000'000);
    column->addWidget(new VoiceNoteBar(mic, started, [](VoiceNoteFinish) {}, page));
    // The fake recorder reports its level on the project clock, which stands still here.
    gallery::spinUntil([] { return voiceRecorders().last() && voiceRecorders().last()->recording(); });
    // The level is sent only after the bar exists, since a signal emitted earlier would not reach
    // it. The pointer is checked again because the result of the spin is not looked at.
    if (FakeAudioRecorder* recorder = voiceRecorders().last()) emit recorder->amplitude(-12);
    return page;
}

// A live transcript that starts at once; the words the bar shows are set on `heard`.
class ShownWords : public LiveTranscriptFeed {
public:
    QCoro::Task<bool> begin() override { co_return true; }
    // The sound is dropped: no words are made from it, so the text on the bar depends on `heard`
    // alone.
    void add(const QByteArray&) override {}
    void finish() override {}
    void cancel() override {}
    QCoro::Task<QString> keep(QString wavPath) override { co_return wavPath; }
};

QWidget* recordingBarWithWords(QWidget* host) {
    // The feed and the words are handed on by address and used after this function has returned,
    // so they are static; locals would leave the recording and the bar with dangling pointers.
    static ShownWords feed;
    static ValueNotifier<QString> heard(QStringLiteral("the weather today is cold and windy with rain in the morning"));
    voiceRecorders().next = {};
    auto mic = MicRecording::make(&feed);
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("velto-gallery-live.m4a");
    startTask("gallery", mic->start(path, RecorderConfig{}));
    // Waits until the recording reports itself live before the bar is built, so the bar meets a
    // live recording from its first moment.
    gallery::spinUntil([mic] { return mic->live(); });
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    const Timestamp started = Timestamp::fromMicros(Clock::nowUtc().micros() - 7'000'000);
    auto* bar = new VoiceNoteBar(mic, started, [](VoiceNoteFinish) {}, page, &heard);
    column->addWidget(bar);
    // Here the level comes from the recording's own signal, not from the fake recorder as on the
    // page without words.
    emit mic->levelChanged(-12);
    return page;
}

// Words that reach 40 percent and then wait, or that are written at once.
void transcriber(bool writes) {
    LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [writes](QString, bool, WholeTranscriber::Progress progress) -> QCoro::Task<WholeTranscriber::Cues> {
            progress(40);
            // Nothing completes this, so with `writes` false the coroutine stays suspended after
            // reporting 40 and the sheet keeps its waiting state. It is static because the
            // suspended coroutine goes on using it after the call that started it.
            static Completion<> never;
            if (!writes) co_await never.wait();
            // One cue, from 0 to 2'000'000 microseconds, so the whole sentence spans the first two
            // seconds.
            co_return WholeTranscriber::Cues{TimedWords(std::chrono::microseconds(0), std::chrono::microseconds(2'000'000),
                                                        "Running late, start without me and save me a seat.")};
        }};
}

void review(QWidget* page, bool writes) {
    // The order matters: the hook must be in place before the words are started, and it is cleared
    // straight after so that later pages do not inherit it.
    transcriber(writes);
    std::shared_ptr<VoiceNoteWords> words = VoiceNoteWords::start("velto-gallery-voice.m4a");
    LocalTranscripts::hooks.chunkedTranscriber.reset();
    // The page and the words are parameters, not captures. A coroutine copies its parameters into
    // its own frame, while captures would live in this temporary lambda, which is gone once the
    // statement ends.
    startTask("gallery", [](QWidget* page, std::shared_ptr<VoiceNoteWords> words) -> QCoro::Task<> {
        auto reviewing = reviewVoiceNote(page, "velto-gallery-voice.m4a", 12, words);
        co_await reviewing;
    }(page, words));
    // Without words a visible sheet is enough. With them the spin also waits for text in the
    // field, or the page could be drawn before the sentence arrives.
    gallery::spinUntil([writes] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* sheet = qobject_cast<VoiceNoteSheet*>(widget);
            if (sheet && sheet->isVisible()) return !writes || !sheet->field()->toPlainText().isEmpty();
        }
        return false;
    });
}

}  // namespace

// The pages are registered while this constant is initialized, before any test asks for them by
// name; its value is not read, hence maybe_unused.
[[maybe_unused]] const bool voiceNotePages = gallery::addPages("voice-notes", {
    {"recording-bar", recordingBar, 0},
    {"recording-bar-live-words", recordingBarWithWords, 0},
    {"review-transcribing", blank, gallery::windowHeight, [](QWidget* page) { review(page, false); }},
    {"review-with-words", blank, gallery::windowHeight, [](QWidget* page) { review(page, true); }},
    {"words-question", blank, gallery::windowHeight,
     [](QWidget* page) {
         // The page is again passed as a parameter, so that it is still valid after the coroutine
         // first suspends.
         startTask("gallery", [](QWidget* page) -> QCoro::Task<> {
             const VeltoMenuSheetParts parts = VoiceNotes::question();
             auto asking = veltoSheet(page, [parts](QWidget* parent) { return new VeltoMenuSheet(parts, parent); });
             co_await asking;
         }(page));
     }},
});
