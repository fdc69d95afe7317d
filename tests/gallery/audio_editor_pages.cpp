// The audio editor over a generated ten seconds of rising and falling sound: with a selection,
// with each card open, the number and the bass and treble dialogs, and the busy row with Cancel.
#include "gallery.h"

#include "audio_editor/src/ui/audio_edit_page.h"
#include "audio_editor/src/ui/audio_edit_tools.h"
#include "platform/src/app_folders.h"
#include "platform/src/sound_engine.h"
#include "screen_probe.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace velto;

namespace {

// The sound is rendered by ffmpeg the first time it is asked for; the static keeps the path, so
// later pages in the same run reuse the file, and -y overwrites one left by an earlier run. The
// expression is a 220 Hz tone that swells about every 1.4 seconds (abs halves the 2.86-second
// period of 0.35 Hz), with six quicker pulses a second that never drop below 0.4 of the swell.
QString sampleSound() {
    static const QString path = [] {
        const QString made = QDir(AppFolders::temporary()).filePath(QStringLiteral("gallery-sound.wav"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=0.7*sin(2*PI*220*t)*abs(sin(2*PI*0.35*t))*(0.4+0.6*abs(sin(2*PI*3*t))):s=44100:d=10",
                      "-ac", "2", "-c:a", "pcm_s16le", made});
        ffmpeg.waitForFinished(30000);
        return made;
    }();
    return path;
}

// Made on first use and handed by reference to the pages here; being static, it lives until the
// program ends.
SoundEngine& silentEngine() {
    static SoundEngine engine(SoundEngine::Output::silent);
    return engine;
}

std::function<QWidget*(QWidget*)> audioEditor(std::vector<const char*> open, bool keepAsNew = true) {
    // Both arguments are captured by value, because this builder runs after audioEditor has
    // returned.
    return [open, keepAsNew](QWidget* host) -> QWidget* {
        // Folds live in one shared instance, so a card opened for an earlier page would still be
        // open. The three are closed first and the wanted ones opened after, before the page is
        // built.
        for (const char* key : {"audio_edit.tools.edit", "audio_edit.tools.effects", "audio_edit.tools.output"})
            VeltoFolds::instance().set(QString::fromLatin1(key), false);
        for (const char* key : open) VeltoFolds::instance().set(QString::fromLatin1(key), true);
        KeepAsNew keep;
        if (keepAsNew) keep = [](QString) -> QCoro::Task<> { co_return; };
        return new AudioEditPage({sampleSound(), keep, QStringLiteral("Lunch plans")}, silentEngine(), host);
    };
}

AudioEditPage* ready(QWidget* page) {
    auto* audioEditor = qobject_cast<AudioEditPage*>(page);
    gallery::spinUntil([&] { return audioEditor->isReady(); });
    return audioEditor;
}

void selected(QWidget* page) {
    AudioEditPage* audioEditor = ready(page);
    // Set only once ready() has returned. It covers 2.3 of the ten seconds, and the position goes
    // to its start.
    audioEditor->setSelection(MsRange{2400, 4700});
    audioEditor->moveTo(2400);
}

}  // namespace

[[maybe_unused]] const bool audioEditorPages = gallery::addPages("audio_editor", {
    {"opening", [](QWidget* host) -> QWidget* {
         return new AudioEditPage({QStringLiteral("/nowhere/none.m4a"), {}, std::nullopt}, silentEngine(), host);
     }, gallery::windowHeight},
    {"selection", audioEditor({}), gallery::windowHeight, selected},
    {"zoomed", audioEditor({}), gallery::windowHeight, [](QWidget* page) {
         selected(page);
         qobject_cast<AudioEditPage*>(page)->zoom(0.5);
     }},
    {"edit-card", audioEditor({"audio_edit.tools.edit"}), gallery::windowHeight, selected},
    {"effects-card", audioEditor({"audio_edit.tools.effects"}), 1000, selected},
    {"output-card", audioEditor({"audio_edit.tools.output"}), 1000, [](QWidget* page) { ready(page); }},
    {"number-dialog", audioEditor({}), gallery::windowHeight, [](QWidget* page) {
         selected(page);
         page->findChild<AudioEditTools*>()->speed();
     }},
    {"equalizer-dialog", audioEditor({}), gallery::windowHeight, [](QWidget* page) {
         ready(page)->findChild<AudioEditTools*>()->bassAndTreble();
     }},
    {"no-room", audioEditor({"audio_edit.tools.edit"}), gallery::windowHeight, [](QWidget* page) {
         selected(page);
         // The hook is static, so it must be cleared again or later pages would find no room
         // either. It is cleared only after the error has appeared, since the work started by the
         // click may ask for the free space after click() returns.
         AudioEditPage::freeBytes = [](const QString&) { return qint64(0); };
         ScreenProbe(page).click(QStringLiteral("Delete"), QAccessible::Button);
         gallery::spinUntil([&] { return qobject_cast<AudioEditPage*>(page)->errorText().has_value(); });
         AudioEditPage::freeBytes = {};
     }},
    {"busy", audioEditor({"audio_edit.tools.edit"}), gallery::windowHeight, [](QWidget* page) {
         AudioEditPage* audioEditor = ready(page);
         // Nothing completes this, so the task waits on it and the busy row stays up. The lambda
         // shares ownership, because the local pointer is gone when this step returns.
         auto held = std::make_shared<Completion<>>();
         audioEditor->run(QStringLiteral("Taking out noise…"), [held]() -> QCoro::Task<> { co_await held->wait(); });
     }},
});
