// Captions written down for real: a clip whose sound espeak-ng spoke goes through the chunked
// transcriber on the on-device English model, as start-up installs it, and without the model
// the editor says the transcriber is not ready.
#include "video_editor_minimal/src/ui/video_edit_page.h"
#include "app/ffmpeg/test/generated_media.h"
#include "app/transcriber/test/transcriber_test_support.h"
#include "screen_probe.h"
#include "tests/support/spoken_sound.h"

#include "chunked_transcriber/src/chunked_transcriber.h"
#include "device_transcriber/src/device_transcriber.h"
#include "media/src/fake_media_player.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/english_model.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The chunked transcriber of 30 s pieces on the English model, as the editor's slot.
struct EnglishCaptions {
    // Members are built in this order and destroyed in reverse, so `chunked` is made after
    // everything it is given and goes away before it.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    // Passes the function that finds the model's folder, not a folder, so the place can be asked
    // for again later. The second half of the test changes it while this object lives.
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder}};
    MinuteTranscriber minute{english};
    PlatformChannels channels;
    DeviceTranscriber device{channels, false};
    ChunkedTranscriber chunked{seconds(30), settings, english, minute, device};
    FirstTranscriberReset resetSlot;
    // As the last member it is destroyed first, so the page's hooks are put back before the
    // transcriber they call is gone.
    ScopedRestore<VideoEditPage::Hooks> scope{VideoEditPage::hooks};

    EnglishCaptions() {
        // The hooks call into this object, so it has to outlive the pages that use them. The test
        // therefore keeps its editors in inner blocks.
        VideoEditPage::hooks.transcriber = VideoEditTranscriber{
            [this]() -> QCoro::Task<std::optional<QString>> {
                auto asking = chunked.problem();
                co_return co_await asking;
            },
            [this](QString path, std::function<void(int)> onProgress) -> QCoro::Task<std::vector<TimedWords>> {
                auto writing = chunked.transcribeTimed(std::move(path), std::move(onProgress));
                co_return co_await writing;
            }};
    }
};

struct SpokenEditor {
    VirtualTime time;
    // The players report 5 s at 160 × 120 whatever the path is, so the page opens even when there
    // is no file.
    FakeMediaPlayers players{{seconds(5), QSize(160, 120)}};
    Navigator navigator;
    ScreenProbe probe{&navigator};

    explicit SpokenEditor(const QString& path) {
        navigator.resize(420, 800);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
        // Opened directly and not through editVideo(), as the test reads the page's edit and error
        // text and needs no answer. The path is captured by value, so the builder does not depend
        // on the constructor's parameter.
        navigator.open(PageRoute::of([path] { return new VideoEditPage(path); }));
        time.advance(milliseconds(0));
        settleEventLoop();
    }
    VideoEditPage* page() const { return navigator.findChild<VideoEditPage*>(); }
};

}  // namespace

TEST(VideoEditSpeech, SpokenWordsBecomeCaptionsAndAMissingModelIsNotReady) {
    ASSERT_TRUE(EnglishModel::isPresent(EnglishModel::folder())) << "scripts/setup installs pocketsphinx-en-us";
    GeneratedMedia media;
    const QString speech = media.path("speech.wav");
    ASSERT_TRUE(speak(QStringLiteral("please call my brother tomorrow morning about the meeting"), speech));
    // testsrc has no end of its own, so -shortest ends the clip with the speech.
    const QString video = media.make("spoken.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-i", speech,
                                                    "-shortest", "-c:v", "mpeg4", "-c:a", "aac"});
    EnglishCaptions captions;
    {
        SpokenEditor editor(video);
        ASSERT_TRUE(editor.probe.waitFor([&] { return editor.probe.find("Add captions") != nullptr; }));
        ASSERT_TRUE(editor.probe.click("Add captions"));
        // Recognition is real work on the real clip, hence the limit of 300 s. If no captions
        // come, the page's error text is shown with the failure.
        ASSERT_TRUE(editor.probe.waitFor([&] { return editor.page()->edit().spoken.has_value(); }, seconds(300)))
            << editor.page()->errorText().toStdString();
        // The cues are joined before the search, since a phrase may be spread over several of
        // them.
        QStringList heard;
        for (const TimedWords& cue : *editor.page()->edit().spoken) heard << cue.text();
        // Through the video's compressed sound the model mishears "my brother" from its
        // starting normalisation; the words after it come through.
        EXPECT_EQ(missingWords(heard.join(u' '), {"tomorrow", "morning"}), QStringList())
            << heard.join(u' ').toStdString();
    }

    QTemporaryDir nowhere;
    // Points the model's folder at an empty one while `captions` stays the same object, so the
    // missing model has to be noticed when the editor asks.
    qputenv("VELTO_ENGLISH_MODEL_DIR", nowhere.path().toUtf8());
    {
        SpokenEditor editor(media.path("other.mp4"));
        ASSERT_TRUE(editor.probe.waitFor([&] { return editor.probe.find("Add captions") != nullptr; }));
        editor.probe.click("Add captions");
        editor.probe.waitFor([&] { return !editor.page()->errorText().isEmpty(); }, seconds(20));
        // Checks just the page's own words at both ends; the reason between them comes from the
        // transcriber.
        EXPECT_TRUE(editor.page()->errorText().startsWith("The transcriber is not ready: "))
            << editor.page()->errorText().toStdString();
        EXPECT_TRUE(editor.page()->errorText().endsWith(" Set it up under \u201CTranscriber\u201D in the settings."));
    }
    // The variable belongs to the whole process and would otherwise also hide the model from tests
    // that run later.
    qunsetenv("VELTO_ENGLISH_MODEL_DIR");
}
