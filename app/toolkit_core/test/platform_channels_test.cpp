#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/timers.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// QCoro::waitFor never returns when the task throws, so the failure is caught inside and thrown
// again out here.
Json run(QCoro::Task<Json> task) {
    std::exception_ptr error;
    auto guarded = [&]() -> QCoro::Task<Json> {
        try {
            co_return co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        co_return Json();
    };
    Json answer = QCoro::waitFor(guarded());
    if (error) std::rethrow_exception(error);
    return answer;
}

}  // namespace

TEST(PlatformChannels, NoChannelHasAHandlerOnThisPlatform) {
    for (const QString& channel : {PlatformChannels::sharedStore, PlatformChannels::findDevice,
                                   PlatformChannels::lockScreen, PlatformChannels::deviceTranscriber,
                                   PlatformChannels::mediaSave, PlatformChannels::sharedFrequency}) {
        EXPECT_FALSE(PlatformChannels::instance().hasHandler(channel)) << channel.toStdString();
        try {
            run(PlatformChannels::instance().invoke(channel, "read", Json{{"space", "s"}}));
            ADD_FAILURE() << "no failure on " << channel.toStdString();
        } catch (const MissingPluginException& error) {
            EXPECT_EQ(error.channel(), channel);
            EXPECT_EQ(error.method(), "read");
            EXPECT_EQ(std::string(error.what()), "missing handler for read on channel " + channel.toStdString());
        }
    }
}

TEST(PlatformChannels, MissingHandlerIsARuntimeErrorThatCrossesAwait) {
    PlatformChannels channels;
    auto caller = [&]() -> QCoro::Task<QString> {
        try {
            auto call = channels.invoke("veltosuite/lock_screen", "overLockScreen", true);
            co_await std::move(call);
        } catch (const std::runtime_error& error) {
            co_return QString::fromUtf8(error.what());
        }
        co_return QString();
    };
    EXPECT_EQ(QCoro::waitFor(caller()), "missing handler for overLockScreen on channel veltosuite/lock_screen");
}

TEST(PlatformChannels, RegisteredHandlerAnswersUntilRemoved) {
    PlatformChannels channels;
    QStringList calls;
    channels.setHandler(PlatformChannels::sharedStore, [&](QString method, Json args) -> QCoro::Task<Json> {
        calls.append(method);
        // Answers later, as a platform side would.
        auto later = delay(std::chrono::milliseconds(0));
        co_await std::move(later);
        if (method == "fail") throw std::runtime_error("platform refused");
        co_return Json::array({Json{{"key", args.value("space", "")}, {"value", "v"}}});
    });

    const Json answer = run(channels.invoke(PlatformChannels::sharedStore, "read", Json{{"space", "s"}}));
    EXPECT_EQ(answer, Json::parse(R"([{"key":"s","value":"v"}])"));
    EXPECT_THROW(run(channels.invoke(PlatformChannels::sharedStore, "fail")), std::runtime_error);
    EXPECT_THROW(run(channels.invoke(PlatformChannels::lockScreen, "read")), MissingPluginException);
    EXPECT_EQ(calls, QStringList({"read", "fail"}));

    // A call already running when the handler goes still gets its answer.
    auto running = channels.invoke(PlatformChannels::sharedStore, "read", Json{{"space", "late"}});
    channels.removeHandler(PlatformChannels::sharedStore);
    EXPECT_EQ(run(std::move(running)).at(0).at("key"), "late");
    EXPECT_FALSE(channels.hasHandler(PlatformChannels::sharedStore));
    EXPECT_THROW(run(channels.invoke(PlatformChannels::sharedStore, "read")), MissingPluginException);
}
