#pragma once
// Even volume: twice a second the far side's loudness is read from the connection's statistics
// and their track's playback volume is moved toward an even level, slowly up and faster down,
// within fixed bounds. The call engine owns one and holds it while Music mode is on.
#include "chat_advanced/src/calls/call_option.h"
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallLeveler {
public:
    static constexpr std::chrono::milliseconds stepEvery{500};
    static constexpr double silence = 0.012;
    static constexpr double aim = 0.18;  // the level the gain aims at
    static constexpr double lowest = 0.5;
    static constexpr double highest = 3.0;
    static constexpr double smoothing = 0.15;
    static constexpr double raising = 0.08;
    static constexpr double lowering = 0.25;
    static constexpr double worthApplying = 0.03;

    static CallOption& option();
    static ValueNotifier<bool>& on() { return option().on(); }
    static void load() { option().load(); }
    static void set(bool on) { option().set(on); }
    // The far side's loudness in a statistics report, 0 to 1; none without an audio level.
    static std::optional<double> levelIn(const RtcStatsReport& report);

    // Steps stop with `owner`.
    explicit CallLeveler(QObject* owner) : owner_(owner) {}

    // Levels the far side's track; other kinds of track are ignored.
    void start(std::shared_ptr<RtcPeerConnection> connection, std::shared_ptr<MediaStreamTrack> track);
    // Ends levelling and puts the volume back as it came.
    void stop();
    bool held = false;

    bool running() const { return timer_.isActive(); }
    double appliedGain() const { return applied_; }
    double targetGain() const { return target_; }

private:
    QCoro::Task<> step();
    void apply(double gain);

    QObject* owner_;
    Timer timer_;
    std::shared_ptr<RtcPeerConnection> connection_;
    std::shared_ptr<MediaStreamTrack> track_;
    std::optional<double> smoothed_;
    double target_ = 1.0;
    double applied_ = 1.0;
};

}  // namespace velto
