/*
 * Drives DeviceTranscriber against a fake host on a PlatformChannels object of its own. A test
 * sets the host's answers, runs the calls that return a task with waitForTask, then looks at the
 * calls the host wrote down, the cues that came back and the debug lines captured. Messages in the
 * other direction, from the engine to the client, are played with deliver().
 */
#include "device_transcriber/src/device_transcriber.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

const QString channel = PlatformChannels::deviceTranscriber;

// Plays a host with a device engine: writes down each call and answers from `answers`.
struct DeviceHost {
    PlatformChannels channels;
    std::vector<std::pair<QString, Json>> calls;
    std::map<QString, Json> answers;

    DeviceHost() {
        // The handler captures this, so a DeviceHost must not be moved or copied once made.
        channels.setHandler(channel, [this](QString method, Json arguments) -> QCoro::Task<Json> {
            // Noted before the throw below, which lets a test see a cancel that failed.
            calls.emplace_back(method, arguments);
            // Inside a coroutine the throw becomes the failure of the returned task, and the
            // client meets it at its co_await.
            if (method == QStringLiteral("liveCancel")) throw std::runtime_error("the engine is gone");
            const auto answer = answers.find(method);
            // A method without a prepared answer gets null, which liveStart reads as no.
            co_return answer == answers.end() ? Json() : answer->second;
        });
    }
};

// The second segment has no end, so its cue runs to the length passed in: 2000 for piece, 1500 for
// liveStop.
const Json twoSegments = Json{{"segments", Json::array({{{"startMs", 0}, {"endMs", 900}, {"text", "hello"}},
                                                          {{"startMs", 1000}, {"text", "there"}}})}};

}  // namespace

TEST(DeviceTranscriber, WithoutADeviceEngineNothingTouchesTheChannel) {
    DeviceHost host;
    DeviceTranscriber device(host.channels, false);
    EXPECT_FALSE(device.available());
    EXPECT_EQ(waitForTask(device.piece(QStringLiteral("/p.wav"), milliseconds(30000))), std::nullopt);
    EXPECT_FALSE(waitForTask(device.liveStart()));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(DeviceTranscriber::instance().available()) << "this platform answers the channel in the app";
}

TEST(DeviceTranscriber, PieceAsksTheEngineAndTurnsItsSegmentsIntoCues) {
    DeviceHost host;
    DeviceTranscriber device(host.channels, true);
    host.answers[QStringLiteral("transcribe")] = twoSegments;
    const auto cues = waitForTask(device.piece(QStringLiteral("/p.wav"), milliseconds(2000)));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].first, QStringLiteral("transcribe"));
    EXPECT_EQ(host.calls[0].second, (Json{{"path", "/p.wav"}, {"lengthMs", 2000}}));
    ASSERT_TRUE(cues.has_value());
    ASSERT_EQ(cues->size(), 2u);
    EXPECT_EQ((*cues)[1].start(), milliseconds(1000));
    EXPECT_EQ((*cues)[1].end(), milliseconds(2000));
    EXPECT_EQ((*cues)[1].text(), QStringLiteral("there"));
}

TEST(DeviceTranscriber, PieceAnswersNoneForNoWordsAndForFailures) {
    struct Case {
        const char* name;
        std::optional<Json> answer;  // none: no handler at all
        QString line;                // the debug line it writes, if any
    };
    const std::vector<Case> cases = {
        {"segments without words", Json{{"segments", Json::array({{{"text", " "}}})}}, {}},
        {"no answer", Json(), {}},
        {"no handler", std::nullopt,
         QStringLiteral("device transcriber: missing handler for transcribe on channel veltosuite/device_transcriber")},
        {"an answer that is no map", Json("hello"), QStringLiteral("device transcriber: the answer is not a map")},
        {"segments that are no list", Json{{"segments", "hello"}},
         QStringLiteral("device transcriber: \"segments\" is not a list")},
    };
    for (const Case& c : cases) {
        DeviceHost host;
        // An optional holding a null Json is still set, and the host then answers null. An unset
        // one takes the handler away, and the call itself fails.
        if (c.answer) host.answers[QStringLiteral("transcribe")] = *c.answer;
        else host.channels.removeHandler(channel);
        DeviceTranscriber device(host.channels, true);
        DebugLineCapture lines;
        EXPECT_EQ(waitForTask(device.piece(QStringLiteral("/p.wav"), milliseconds(2000))), std::nullopt) << c.name;
        // Finding no words is a normal outcome and stays silent; a failed call or a mistyped
        // answer has to leave its line.
        if (c.line.isEmpty()) EXPECT_TRUE(lines.lines().isEmpty()) << c.name;
        else EXPECT_TRUE(lines.contains(c.line)) << c.name << ": " << lines.lines().join('|').toStdString();
    }
}

TEST(DeviceTranscriber, LiveWritingStartsFeedsHearsAndStops) {
    DeviceHost host;
    DeviceTranscriber device(host.channels, true);
    host.answers[QStringLiteral("liveStart")] = true;
    host.answers[QStringLiteral("liveStop")] = twoSegments;
    // The client sets its app handler in liveStart, so this message must not reach liveWords.
    host.channels.deliver(channel, QStringLiteral("liveWords"), "too early");
    EXPECT_EQ(device.liveWords().value(), QString());

    EXPECT_TRUE(waitForTask(device.liveStart()));
    EXPECT_EQ(host.calls.back().second, (Json{{"rate", 16000}}));
    host.channels.deliver(channel, QStringLiteral("liveWords"), "hello the");
    // A number instead of a text, and a method of another name, must leave the last words in
    // place.
    host.channels.deliver(channel, QStringLiteral("liveWords"), 42);
    host.channels.deliver(channel, QStringLiteral("otherWords"), "ignored");
    EXPECT_EQ(device.liveWords().value(), QStringLiteral("hello the"));

    // The explicit size keeps the zero byte, which would otherwise end the text. The 0xff checks
    // that bytes arrive unsigned.
    device.liveFeed(QByteArray("\x01\x00\xff\x7f", 4));
    // Nothing is awaited before this check: the feed has to reach the host before liveFeed
    // returns.
    EXPECT_EQ(host.calls.back().first, QStringLiteral("liveFeed"));
    EXPECT_EQ(host.calls.back().second, Json::binary({0x01, 0x00, 0xff, 0x7f}));

    const auto cues = waitForTask(device.liveStop(milliseconds(1500)));
    ASSERT_TRUE(cues.has_value());
    EXPECT_EQ(cues->back().end(), milliseconds(1500));

    DebugLineCapture lines;
    device.liveCancel();
    EXPECT_EQ(host.calls.back().first, QStringLiteral("liveCancel"));
    // The host threw on the cancel, and liveCancel swallows that without a line.
    EXPECT_TRUE(lines.lines().isEmpty());

    // A new start clears what the last one heard.
    EXPECT_TRUE(waitForTask(device.liveStart()));
    EXPECT_EQ(device.liveWords().value(), QString());
}

TEST(DeviceTranscriber, LiveFailuresAnswerNoOrNoneWithTheirLines) {
    DeviceHost host;
    host.channels.removeHandler(channel);
    DeviceTranscriber device(host.channels, true);
    DebugLineCapture lines;
    EXPECT_FALSE(waitForTask(device.liveStart()));
    device.liveFeed(QByteArray(4, '\0'));
    EXPECT_EQ(waitForTask(device.liveStop(milliseconds(1000))), std::nullopt);
    device.liveCancel();
    for (const char* area : {"device transcriber live start: missing handler", "device transcriber live feed: missing handler",
                             "device transcriber live stop: missing handler"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(area))) << area;
    // Four calls fail but three lines are expected, as liveCancel writes none.
    EXPECT_EQ(lines.lines().size(), 3);
}
