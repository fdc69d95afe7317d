#pragma once
// The audio editor on a navigator of its own, on virtual time, with the silent sound engine and
// the real ffmpeg over a generated ten-second stereo tone.
#include "screen_probe.h"
#include "sound_fixtures.h"

#include "audio_editor/src/ui/audio_edit_page.h"
#include "audio_editor/src/ui/sound_waveform.h"
#include "media/src/media_drafts.h"
#include "platform/src/sound_engine.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::testing {

// A sound that never ends at `path`: a pipe holding the first megabyte of `from`, held open for
// writing, so ffmpeg reading it has begun its output and waits for more until it is stopped.
class EndlessSound {
public:
    EndlessSound(const QString& path, const QString& from) {
        const QByteArray name = path.toLocal8Bit();
        if (mkfifo(name.constData(), 0600) != 0) return;
        pipe_ = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        if (pipe_ < 0) return;
        fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly)) return;
        const QByteArray start = source.read(1'000'000);
        fed_ = ::write(pipe_, start.constData(), size_t(start.size())) == start.size();
    }
    ~EndlessSound() {
        if (pipe_ >= 0) ::close(pipe_);
    }
    EndlessSound(const EndlessSound&) = delete;
    EndlessSound& operator=(const EndlessSound&) = delete;
    bool fed() const { return fed_; }

private:
    int pipe_ = -1;
    bool fed_ = false;
};

struct EditorSetup {
    VirtualTime time;
    QTemporaryDir dir;
    QString tone = dir.filePath(QStringLiteral("tone.wav"));
    SoundEngine engine{SoundEngine::Output::silent};
    Navigator navigator;
    ScreenProbe probe{&navigator};
    std::optional<std::optional<QString>> answer;  // set once the page closed

    explicit EditorSetup(double seconds = 10, int channels = 2) {
        for (const char* key : {"audio_edit.tools.edit", "audio_edit.tools.effects", "audio_edit.tools.output"})
            VeltoFolds::instance().set(QString::fromLatin1(key), true);
        EXPECT_TRUE(makeTone(tone, seconds, channels));
        navigator.resize(480, 1400);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
    }

    void open(KeepAsNew keepAsNew = {}, QString path = {}) {
        answer.reset();
        AudioEditSetup setup{path.isEmpty() ? tone : path, std::move(keepAsNew), std::nullopt};
        startTask(QStringLiteral("test"), [](EditorSetup* self, AudioEditSetup setup) -> QCoro::Task<> {
            auto pushing = self->navigator.push<QString>(PageRoute::of([self, setup] {
                return new AudioEditPage(setup, self->engine);
            }));
            const std::optional<QString> closed = co_await pushing;
            self->answer = closed;
        }(this, std::move(setup)));
        ASSERT_TRUE(settle([&] { return page() && (page()->isReady() || page()->errorText()); }));
    }

    AudioEditPage* page() const { return navigator.findChild<AudioEditPage*>(); }
    bool settle(const std::function<bool()>& condition) {
        return probe.waitFor(condition, std::chrono::seconds(900));
    }
    // Presses the named control and waits until no action runs.
    void press(const QString& name) {
        ASSERT_TRUE(probe.click(name, QAccessible::Button)) << name.toStdString();
        ASSERT_TRUE(settle([&] { return !page() || !page()->isBusy(); })) << name.toStdString();
    }
    void leave() {
        navigator.pop();
        settle([&] { return answer.has_value(); });
    }
};

}  // namespace velto::testing
