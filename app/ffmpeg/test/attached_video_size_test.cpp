/*
 * Checks how the attached video size is loaded, stored and announced, and that shrinking makes no
 * copy while a cancel reaches the platform channel only when it has a job. The tests work on
 * process-wide objects, the current setting and the channel handlers, so each puts its own
 * starting state in place.
 */
#include "ffmpeg/src/attached_video_size.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

TEST(AttachedVideoSize, LoadsKnownNamesAndFallsBackToSaver) {
    QTemporaryDir folder;
    Preferences preferences(folder.filePath("preferences.json"));
    struct Case {
        std::optional<QString> stored;
        AttachedVideoSize::Value loaded;
    };
    const Case cases[] = {{"smaller", AttachedVideoSize::smaller}, {"original", AttachedVideoSize::original},
                          {"huge", AttachedVideoSize::saver}, {std::nullopt, AttachedVideoSize::saver}};
    for (const auto& c : cases) {
        // Starting from original makes the fallback visible: for "huge" the value has to move to
        // saver.
        AttachedVideoSize::current().setValue(AttachedVideoSize::original);
        if (c.stored) preferences.setText(AttachedVideoSize::preferenceKey, *c.stored);
        else preferences.remove(AttachedVideoSize::preferenceKey);
        AttachedVideoSize::load(preferences);
        EXPECT_EQ(AttachedVideoSize::current().value(), c.loaded) << c.stored.value_or("none").toStdString();
    }

    // Attached after the loads above, so the one signal counted comes from set.
    QSignalSpy told(&AttachedVideoSize::current(), &Listenable::changed);
    AttachedVideoSize::set(AttachedVideoSize::smaller, preferences);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(preferences.getText(AttachedVideoSize::preferenceKey), "smaller");
    EXPECT_EQ(AttachedVideoSize::textOf(AttachedVideoSize::smaller), "AttachedVideoSize.smaller");
}

TEST(ShrinkAttachedVideo, MakesNoCopyAndCancelCallsOnlyWithAJob) {
    int calls = 0;
    PlatformChannels::instance().setHandler(PlatformChannels::mediaSave, [&](QString method, Json arguments) -> QCoro::Task<Json> {
        ++calls;
        EXPECT_EQ(method, "cancelShrink");
        EXPECT_EQ(arguments, (Json{{"job", "j1"}}));
        throw std::runtime_error("refused");  // ignored
        // Not reached, but it makes the lambda a coroutine, so the exception travels in the task
        // rather than out of the call.
        co_return Json();
    });
    bool progressed = false;
    EXPECT_EQ(waitForTask(shrinkAttachedVideo("/v.mp4", nullptr, [&](double) { progressed = true; })), std::nullopt);
    EXPECT_FALSE(progressed);

    ShrinkCancel plain;
    plain.cancel();
    EXPECT_TRUE(plain.cancelled());
    EXPECT_EQ(calls, 0);
    ShrinkCancel withJob;
    withJob.jobId = "j1";
    withJob.cancel();
    EXPECT_EQ(calls, 1);
    // The handler holds a reference to the local counter, so it has to go before the test returns.
    PlatformChannels::instance().removeHandler(PlatformChannels::mediaSave);
}
