// The sound screens: the record page in each of its states on a recorder without a
// microphone, the recording card folded, open, busy and failed, and the live words.
#include "gallery.h"

#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/ui/live_words.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "sound_recorder/src/ui/recording_card.h"
#include "spoken_sound.h"
#include "toolkit_core/src/clock.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/ui/transcriber_card.h"
#include "transcriber/src/ui/transcriber_test_dialog.h"
#include "transcriber/src/whisper_transcriber.h"
#include "ui/src/controls/velto_folds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Made on first use and shared by the record pages and the test dialog pages. Both write to its
// `next` script before they build their widgets, so pages must be prepared one at a time.
FakeAudioRecorders& recorders() {
    static FakeAudioRecorders fakes;
    return fakes;
}

// Returns a builder instead of a widget: the script is stored at registration and runs each time
// the page is drawn, so every drawing gets fresh gates.
std::function<QWidget*(QWidget*)> recordPage(std::function<void(FakeAudioRecorder::Script&)> script) {
    return [script](QWidget* host) -> QWidget* {
        // Clearing the script keeps a gate or a refused permission of an earlier page from leaking
        // into this one. The amplitude is set before the page's own script runs, so that script
        // can still override it.
        recorders().next = {};
        recorders().next.amplitude = -14;
        script(recorders().next);
        return new AudioRecordPage(host);
    };
}

// Waits for `shown`, presses `button` and waits for `after`.
void pressBetweenShown(QWidget* page, const QString& shown, const QString& button, const QString& after) {
    // Pressing at once could hit the page while the recorder is still starting, so the state that
    // offers the button is awaited first. The last wait makes sure the picture shows the new state
    // and not the moment of the click.
    gallery::spinUntil([&] { return ScreenProbe(page).shows(shown); });
    ScreenProbe(page).click(button);
    gallery::spinUntil([&] { return ScreenProbe(page).shows(after); });
}

QWidget* card(QWidget* host, RecordingWords words, bool open = false, QString name = QStringLiteral("Lunch plans")) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    // The callbacks are inert: the file answers nullopt, and telling and deleting do nothing. What
    // the card shows depends on the name, the words and the fixed details line.
    auto* shown = new RecordingCard(
        {.name = std::move(name),
         .details = QStringLiteral("Thu 17 Dec · 12:04 · 0:42"),
         .file = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
         .tell = [](const QString&) {},
         .words = std::move(words),
         .saveLabel = QStringLiteral("Save to phone"),
         .onDelete = []() -> QCoro::Task<> { co_return; },
         .margin = QMargins(12, 12, 12, 12)},
        page);
    column->addWidget(shown);
    column->addStretch();
    // Opens the transcription part through the card's own choice, after the card has been placed
    // in the layout.
    if (open) shown->choose(QStringLiteral("transcribe"));
    return page;
}

// Settings, folds and both roads of the transcriber on a folder of the gallery's own.
struct TranscriberSamples {
    // The order of these members matters. The preferences need the folder's path, the settings and
    // folds refer to the preferences, and both transcribers refer to the settings. Members are
    // built from top to bottom and destroyed in reverse, so nothing outlives what it refers to.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    VeltoFolds folds{prefs};
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder}};
    // This road stays without a model: its folder lies in a new temporary directory, its runner is
    // the unavailable one, and its last callback answers nullopt. The card therefore shows the
    // same state on every machine.
    WhisperTranscriber whisper{settings, dir.filePath(QStringLiteral("models")),
                               [] { return std::make_unique<UnavailableWhisperRunner>(); },
                               [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }};
    QByteArray spoken;
    TranscriberSamples() {
        // The key must equal the one transcriberCard() gives the card, or the card would not be
        // drawn unfolded.
        folds.set(QStringLiteral("zavevid.settings.transcriber"), true);
        const QString wav = dir.filePath(QStringLiteral("spoken.wav"));
        // When speech cannot be produced or the file cannot be opened, `spoken` stays empty and
        // the test dialog's recorder hands over no sound.
        if (velto::testing::speak(QStringLiteral("see you at the station at five"), wav)) {
            QFile file(wav);
            if (file.open(QIODevice::ReadOnly)) spoken = file.readAll();
        }
    }
};

TranscriberSamples& transcriberSamples() {
    // Built when a page first needs it and not at registration, so listing the pages neither
    // creates a folder nor produces speech.
    static TranscriberSamples held;
    return held;
}

// The English model with Spanish chosen, on settings of its own.
struct SpanishSample {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder}};
    // The language is written into the settings, which is why this sample has its own preferences;
    // with shared ones the English card would turn Spanish too.
    SpanishSample() { settings.setLanguage(QStringLiteral("es")); }
};

SpanishSample& spanishSample() {
    static SpanishSample held;
    return held;
}

// The card scrolls as on the settings page, so that its wrapped texts keep their height.
QWidget* transcriberCard(QWidget* host, WhisperTranscriber& transcriber,
                         TranscriptionSettings& settings = transcriberSamples().settings) {
    auto* scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet because the scroll area takes ownership in setWidget() below.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The folds come from the shared samples even for the Spanish card, so that one is drawn open
    // as well. The settings must be those the transcriber was built on: the default fits both
    // shared transcribers, and the Spanish page passes its own pair.
    column->addWidget(new TranscriberCard(
        transcriberSamples().folds, QStringLiteral("zavevid.settings.transcriber"),
        {[](QWidget* parent) { return new QLabel(QStringLiteral("(the settings page's captions row)"), parent); }},
        settings, transcriber, page));
    column->addStretch();
    scroll->setWidget(page);
    return scroll;
}

// The card with its test dialog opened over it, on a recorder that hands over a spoken sentence.
std::function<QWidget*(QWidget*)> testDialog(std::function<void(FakeAudioRecorder::Script&)> script) {
    return [script](QWidget* host) -> QWidget* {
        recorders().next = {};
        // Set before the page's script runs, so a script may replace the sound. The first access
        // also builds the samples, including the spoken sentence.
        recorders().next.recorded = transcriberSamples().spoken;
        script(recorders().next);
        return transcriberCard(host, transcriberSamples().english);
    };
}

// Opens the test and waits up to `rounds` times five seconds for `until`, moving the gallery's
// clock a second at a time so that the test's countdown runs out.
void openTestAndWait(QWidget* page, std::function<bool(TranscriberTestDialog&)> until, int rounds = 1) {
    auto* card = page->findChild<TranscriberCard*>();
    // The test is opened only on a loaded card.
    gallery::spinUntil([&] { return card->isLoaded(); });
    card->openTest();
    TranscriberTestDialog* dialog = nullptr;
    for (int round = 0; round < rounds; ++round) {
        const bool reached = gallery::spinUntil([&] {
            // The dialog may appear some passes after openTest(), so the top-level windows are
            // searched until it is found, and the pointer is then kept.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!dialog) dialog = top->findChild<TranscriberTestDialog*>();
            // The condition is tested before the clock moves. A page waiting for the recording
            // step is thus caught on the first pass that sees it, without this loop having taken a
            // second off the countdown.
            if (dialog && until(*dialog)) return true;
            // The clock is pushed only while recording; in other steps the dialog's work runs at
            // its own pace. Without a virtual clock the countdown passes in real time.
            if (dialog && dialog->step() == TranscriberTestDialog::Step::recording && VirtualTime::current())
                VirtualTime::current()->advance(std::chrono::seconds(1));
            return false;
        });
        // Running out of rounds is not reported: the page is then drawn in whatever state the
        // dialog has reached.
        if (reached) return;
    }
}

const QString heard = QStringLiteral(
    "Hi, it's me. I'm running about ten minutes late, so go ahead and order for me: the soup and a green salad. "
    "If they have the lemon cake today, get two slices and I'll pay you back when I get there.");

// The gates are completions that nothing here completes, so the starting and saving pages stay in
// those states for as long as they are drawn.
[[maybe_unused]] const bool soundPages = gallery::addPages("sound", {
    {"record-starting", recordPage([](auto& s) { s.startGate = std::make_shared<Completion<>>(); }), gallery::windowHeight},
    {"record-recording", recordPage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("00:01")); }); }},
    {"record-paused", recordPage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { pressBetweenShown(page, QStringLiteral("Recording"), QStringLiteral("Pause"), QStringLiteral("Paused")); }},
    {"record-saving", recordPage([](auto& s) { s.stopGate = std::make_shared<Completion<>>(); }), gallery::windowHeight,
     [](QWidget* page) { pressBetweenShown(page, QStringLiteral("Recording"), QStringLiteral("Stop"), QStringLiteral("Saving…")); }},
    {"record-no-microphone", recordPage([](auto& s) { s.permission = false; }), gallery::windowHeight},
    {"recording-card-folded", [](QWidget* host) { return card(host, {.text = heard}); }},
    {"recording-card-open", [](QWidget* host) { return card(host, {.text = heard}, true); }},
    {"recording-card-busy", [](QWidget* host) { return card(host, {.text = std::nullopt, .busy = true, .percent = 37}); }},
    {"recording-card-failed", [](QWidget* host) { return card(host, {.text = std::nullopt, .failed = true}); }},
    {"recording-card-long-name", [](QWidget* host) {
         // The `false` keeps the card folded and is given only to reach the name, which is long
         // enough to test how the title line copes.
         return card(host, {.text = heard}, false,
                     QStringLiteral("Interview with the harbour master about the winter storms, the new pier and the ferry"));
     }},
    {"transcriber-card-english", [](QWidget* host) { return transcriberCard(host, transcriberSamples().english); },
     gallery::windowHeight, [](QWidget* page) {
         // Waits for the card to load, so the picture does not catch it half filled.
         gallery::spinUntil([&] { return page->findChild<TranscriberCard*>()->isLoaded(); });
     }},
    {"transcriber-card-spanish",
     [](QWidget* host) { return transcriberCard(host, spanishSample().english, spanishSample().settings); },
     gallery::windowHeight, [](QWidget* page) {
         gallery::spinUntil([&] { return page->findChild<TranscriberCard*>()->isLoaded(); });
     }},
    {"transcriber-card-whisper", [](QWidget* host) { return transcriberCard(host, transcriberSamples().whisper); },
     gallery::windowHeight, [](QWidget* page) {
         gallery::spinUntil([&] { return page->findChild<TranscriberCard*>()->isLoaded(); });
     }},
    {"transcriber-test-recording", testDialog([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { openTestAndWait(page, [](auto& d) { return d.step() == TranscriberTestDialog::Step::recording; }); }},
    {"transcriber-test-done", testDialog([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) {
         // Four rounds allow up to twenty seconds, since the countdown must run out and the sound
         // be transcribed before the step is done.
         openTestAndWait(page, [](auto& d) { return d.step() == TranscriberTestDialog::Step::done; }, 4);
     }},
    {"transcriber-test-failed", testDialog([](auto& s) { s.permission = false; }), gallery::windowHeight,
     [](QWidget* page) { openTestAndWait(page, [](auto& d) { return d.step() == TranscriberTestDialog::Step::failed; }); }},
    {"live-words",
     [](QWidget* host) {
         auto* words = new LiveWords(Qt::AlignLeft, host);
         // The text is doubled so that there are more words than a short phrase would give the
         // view to lay out.
         words->setWords(heard + QStringLiteral(" ") + heard);
         return words;
     }},
});

}  // namespace
