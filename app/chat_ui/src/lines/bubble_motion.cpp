#include "chat_ui/src/lines/bubble_motion.h"

#include "chat_ui/src/lines/line_colours.h"
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"

#include <algorithm>

namespace velto {

namespace {

constexpr auto frameInterval = std::chrono::milliseconds(16);

qint64 nowMs() { return Clock::nowUtc().millis(); }

}  // namespace

BubbleMotion::BubbleMotion(std::function<void(const QString& lineId)> redraw) : redraw_(std::move(redraw)) {}

double BubbleMotion::strengthAt(const FrameState& state, qint64 now) {
    const double done = std::clamp(double(now - state.startedMs) / frameMs, 0.0, 1.0);
    return state.from + (state.to - state.from) * done;
}

BubbleMotion::Frame BubbleMotion::frame(const QString& lineId, const std::optional<QColor>& wanted) {
    const double target = wanted ? 1 : 0;
    const qint64 now = nowMs();
    auto found = frames_.find(lineId);
    if (found == frames_.end()) {
        frames_.insert(lineId, FrameState{wanted.value_or(QColor()), target, target, now});
        return {wanted.value_or(QColor()), target};
    }
    FrameState& state = *found;
    if (state.to != target || (wanted && wanted->rgba() != state.colour.rgba())) {
        const double shown = strengthAt(state, now);
        // Another colour takes over from where the frame is; a frame that goes keeps its colour.
        if (wanted) state.colour = *wanted;
        state.from = Animations::enabled() ? shown : target;
        state.to = target;
        state.startedMs = now;
        if (state.from != state.to) moving(lineId);
    }
    return {state.colour, strengthAt(state, now)};
}

QColor BubbleMotion::colourAt(const FaceState& state, qint64 now) {
    return line_colours::mix(state.from, state.to, std::clamp(double(now - state.startedMs) / frameMs, 0.0, 1.0));
}

QColor BubbleMotion::face(const QString& lineId, const QColor& wanted) {
    const qint64 now = nowMs();
    auto found = faces_.find(lineId);
    if (found == faces_.end()) {
        faces_.insert(lineId, FaceState{wanted, wanted, now});
        return wanted;
    }
    FaceState& state = *found;
    if (state.to.rgba() != wanted.rgba()) {
        state.from = Animations::enabled() ? colourAt(state, now) : wanted;
        state.to = wanted;
        state.startedMs = now;
        if (state.from.rgba() != state.to.rgba()) moving(lineId);
    }
    return colourAt(state, now);
}

std::optional<double> BubbleMotion::rise(const QString& lineId, const QString& emoji, int count) {
    const qint64 now = nowMs();
    QHash<QString, RiseState>& chips = chips_[lineId];
    auto found = chips.find(emoji);
    if (found == chips.end()) {
        chips.insert(emoji, RiseState{count, std::nullopt});
        return std::nullopt;
    }
    RiseState& chip = *found;
    if (count > chip.count && count >= 2 && Animations::enabled()) {
        chip.startedMs = now;
        moving(lineId);
    }
    chip.count = count;
    if (!chip.startedMs) return std::nullopt;
    const double done = double(now - *chip.startedMs) / riseMs;
    if (done >= 1) {
        chip.startedMs.reset();
        return std::nullopt;
    }
    return std::max(0.0, done);
}

void BubbleMotion::keepChips(const QString& lineId, const QSet<QString>& emoji) {
    auto found = chips_.find(lineId);
    if (found == chips_.end()) return;
    for (auto chip = found->begin(); chip != found->end();) {
        if (emoji.contains(chip.key())) {
            ++chip;
        } else {
            chip = found->erase(chip);
        }
    }
    if (found->isEmpty()) chips_.erase(found);
}

void BubbleMotion::keepLines(const QSet<QString>& lineIds) {
    const auto kept = [&](const QString& lineId) { return lineIds.contains(lineId) || moving_.contains(lineId); };
    for (auto frame = frames_.begin(); frame != frames_.end();) frame = kept(frame.key()) ? std::next(frame) : frames_.erase(frame);
    for (auto face = faces_.begin(); face != faces_.end();) face = kept(face.key()) ? std::next(face) : faces_.erase(face);
    for (auto chips = chips_.begin(); chips != chips_.end();) chips = kept(chips.key()) ? std::next(chips) : chips_.erase(chips);
}

void BubbleMotion::moving(const QString& lineId) {
    moving_.insert(lineId);
    if (!ticker_.isActive()) ticker_ = Timer::periodic(frameInterval, [this] { tick(); });
}

void BubbleMotion::tick() {
    const qint64 now = nowMs();
    // Each line is drawn once more after its motion ended, at the end state.
    const QSet<QString> lines = std::exchange(moving_, {});
    for (const QString& lineId : lines) {
        bool still = false;
        if (const auto frame = frames_.constFind(lineId); frame != frames_.constEnd())
            still = still || (frame->from != frame->to && now - frame->startedMs < frameMs);
        if (const auto face = faces_.constFind(lineId); face != faces_.constEnd())
            still = still || (face->from.rgba() != face->to.rgba() && now - face->startedMs < frameMs);
        if (const auto chips = chips_.constFind(lineId); chips != chips_.constEnd()) {
            for (const RiseState& chip : *chips) still = still || (chip.startedMs && now - *chip.startedMs < riseMs);
        }
        if (still) moving_.insert(lineId);
        redraw_(lineId);
    }
    if (moving_.isEmpty()) ticker_.cancel();
}

}  // namespace velto
