/*
 * Evens out the far side's playback volume in small steps. A timer runs step, which reads the
 * level, smooths it, works out the wanted gain and moves target_ part of the way; apply sets the
 * track's volume only when that makes a noticeable difference. So target_ can drift ahead of
 * applied_, which is the gain last set on the track.
 */
#include "chat_advanced/src/calls/call_leveler.h"

#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>
#include <cmath>

namespace velto {

CallOption& CallLeveler::option() {
    static CallOption evenVolume(QStringLiteral("velto_calls.even_volume"));
    return evenVolume;
}

// Takes the loudest of the far side's audio entries and leaves our own out. No entry with a level
// gives none, which differs from a measured 0.
std::optional<double> CallLeveler::levelIn(const RtcStatsReport& report) {
    std::optional<double> level;
    for (const Json& entry : report.values()) {
        const QString kind = entry.contains("kind") ? json::text(entry, "kind") : json::text(entry, "mediaType");
        if (kind != QLatin1String("audio")) continue;
        const QString type = json::text(entry, "type");
        const bool theirs = type == QLatin1String("inbound-rtp") ||
                            (type == QLatin1String("track") && entry.value("remoteSource", false) == true);
        const std::optional<double> heard = theirs ? json::number(entry, "audioLevel") : std::nullopt;
        if (heard) level = std::max(level.value_or(0.0), std::max(*heard, 0.0));
    }
    return level;
}

void CallLeveler::start(std::shared_ptr<RtcPeerConnection> connection, std::shared_ptr<MediaStreamTrack> track) {
    // Checked before stop, so a video track does not interrupt levelling that is under way.
    if (!track || track->kind() != QLatin1String("audio")) return;
    stop();
    connection_ = std::move(connection);
    track_ = std::move(track);
    load();
    timer_ = Timer::periodic(stepEvery, [this] { startOwnedTask(owner_, QStringLiteral("call leveler"), [this] { return step(); }); },
                             owner_);
}

void CallLeveler::stop() {
    timer_.cancel();
    // Must run while track_ is still held, before the resets below.
    if (track_ && applied_ != 1.0) {
        try {
            track_->setVolume(1.0);
        } catch (...) {
            // The call is over; its volume no longer matters.
        }
    }
    connection_.reset();
    track_.reset();
    smoothed_.reset();
    target_ = 1.0;
    applied_ = 1.0;
}

QCoro::Task<> CallLeveler::step() {
    if (!connection_ || !track_) co_return;
    if (!on().value() || held) {
        if (applied_ != 1.0) {
            target_ = 1.0;
            apply(1.0);
        }
        co_return;
    }
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    auto reading = attempt([&] { return guarded(owner_, connection->getStats()); });
    const Attempt<RtcStatsReport> report = co_await reading;
    if (!report) co_return;
    const std::optional<double> level = levelIn(*report);
    // Pauses are skipped, or the gain would climb during silence; this also keeps smoothed_ above
    // zero for the division below. A changed connection means the reading belongs to an earlier
    // start.
    if (!level || *level < silence || connection_ != connection) co_return;
    smoothed_ = smoothed_ ? *smoothed_ + (*level - *smoothed_) * smoothing : *level;
    // From gain 1.0, a smoothed level of 0.09 wants 0.18 / 0.09 = 2.0, and the target rises by 8%
    // of the gap to 1.08. A level of 0.36 wants 0.5, and the target falls by 25% of the gap to
    // 0.875.
    const double wanted = std::clamp(aim / *smoothed_, lowest, highest);
    target_ += (wanted - target_) * (target_ < wanted ? raising : lowering);
    if (std::abs(target_ - applied_) > applied_ * worthApplying) apply(target_);
}

void CallLeveler::apply(double gain) {
    try {
        track_->setVolume(gain);
        applied_ = gain;
    } catch (...) {
        debugLine(QStringLiteral("call leveler: ") + errorText(std::current_exception()));
        // A track that refuses its volume would fail at every step, so levelling ends until the
        // next start.
        timer_.cancel();
    }
}

}  // namespace velto
