/*
 * Eases a bubble's frame, colour and heights and the rising counts of its chips, with state kept
 * per line id. A layout hands the value it wants to frame(), face(), height() or rise() and gets
 * back the one to draw at this moment, worked out from a stored start, end and start time. A
 * change calls moving(), which keeps a ticker going; tick() calls redraw_ for each moving line,
 * and the layout then asks again. The layouts' owner bounds the stored state through keepLines()
 * and keepChips().
 */
#include "chat_ui/src/lines/bubble_motion.h"

#include "chat_ui/src/lines/line_colours.h"
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr auto frameInterval = std::chrono::milliseconds(16);

qint64 nowMs() { return Clock::nowUtc().millis(); }

}  // namespace

BubbleMotion::BubbleMotion(std::function<void(const QString& lineId)> redraw) : redraw_(std::move(redraw)) {}

// Linear in time: 100 ms into a change from 0 to 1 gives 100 / 250 = 0.4. The cast to double
// matters, as whole-number division would stay at 0 until the end. The clamp holds the end value
// afterwards and the start value if the clock steps back.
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
    // With no frame wanted only the strength is compared, so a fading frame is not restarted by
    // each layout.
    if (state.to != target || (wanted && wanted->rgba() != state.colour.rgba())) {
        // Read before the fields below are overwritten, since it depends on the old start, end and
        // time.
        const double shown = strengthAt(state, now);
        // Another colour takes over from where the frame is; a frame that goes keeps its colour.
        if (wanted) state.colour = *wanted;
        // With animations off both ends are equal, so no ticker starts. The same holds for a new
        // colour on a frame at full strength: it shows at once.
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
    // Compared as rgba values, because QColor's own comparison also tells colour models apart.
    if (state.to.rgba() != wanted.rgba()) {
        state.from = Animations::enabled() ? colourAt(state, now) : wanted;
        state.to = wanted;
        state.startedMs = now;
        if (state.from.rgba() != state.to.rgba()) moving(lineId);
    }
    return colourAt(state, now);
}

// The row is rounded to whole pixels, the bubble is not: halfway from 40 to 61 the row is 50.5,
// drawn as 51.
BubbleMotion::Height BubbleMotion::heightAt(const SizeState& state, qint64 now) {
    const double done = std::clamp(double(now - state.startedMs) / frameMs, 0.0, 1.0);
    const double row = state.from.row + (state.to.row - state.from.row) * done;
    return {state.from.bubble + (state.to.bubble - state.from.bubble) * done, int(std::lround(row))};
}

BubbleMotion::Height BubbleMotion::height(const QString& lineId, int width, const Height& wanted) {
    const qint64 now = nowMs();
    auto found = sizes_.find(lineId);
    // Another width lays every row out anew; that is not a change of the bubble.
    if (found == sizes_.end() || found->width != width) {
        sizes_.insert(lineId, SizeState{width, wanted, wanted, now});
        return wanted;
    }
    SizeState& state = *found;
    if (state.to.row != wanted.row || state.to.bubble != wanted.bubble) {
        // A change in mid-ease starts from what is shown and takes the full time again: 125 ms
        // into 40 to 80, a new height of 100 eases from 60.
        state.from = Animations::enabled() ? heightAt(state, now) : wanted;
        state.to = wanted;
        state.startedMs = now;
        if (state.from.row != state.to.row || state.from.bubble != state.to.bubble) moving(lineId);
    }
    return heightAt(state, now);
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
    // From 1 to 2 starts a rise, as does 2 to 3 while an earlier one still runs, which begins
    // again at 0. A falling count starts nothing.
    if (count > chip.count && count >= 2 && Animations::enabled()) {
        chip.startedMs = now;
        moving(lineId);
    }
    // Stored on every call, or the redraws of a running rise would see the same increase again and
    // restart it each time.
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
    // An emoji that goes and comes back counts as seen for the first time, so its count does not
    // rise.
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
    // A line in moving_ still has a redraw to come, which needs its start and end values.
    const auto kept = [&](const QString& lineId) { return lineIds.contains(lineId) || moving_.contains(lineId); };
    for (auto frame = frames_.begin(); frame != frames_.end();) frame = kept(frame.key()) ? std::next(frame) : frames_.erase(frame);
    for (auto face = faces_.begin(); face != faces_.end();) face = kept(face.key()) ? std::next(face) : faces_.erase(face);
    for (auto size = sizes_.begin(); size != sizes_.end();) size = kept(size.key()) ? std::next(size) : sizes_.erase(size);
    for (auto chips = chips_.begin(); chips != chips_.end();) chips = kept(chips.key()) ? std::next(chips) : chips_.erase(chips);
}

void BubbleMotion::moving(const QString& lineId) {
    moving_.insert(lineId);
    if (!ticker_.isActive()) ticker_ = Timer::periodic(frameInterval, [this] { tick(); });
}

BubbleMotion::Moves BubbleMotion::movesOf(const QString& lineId, qint64 now, qint64 slack) const {
    Moves moves;
    // The ends are compared as well as the time, because a line seen for the first time also has a
    // recent start but nothing to ease.
    const auto within = [&](qint64 startedMs, int duration) { return now - startedMs < duration + slack; };
    if (const auto size = sizes_.constFind(lineId); size != sizes_.constEnd())
        moves.height = (size->from.row != size->to.row || size->from.bubble != size->to.bubble) && within(size->startedMs, frameMs);
    if (const auto frame = frames_.constFind(lineId); frame != frames_.constEnd())
        moves.more = moves.more || (frame->from != frame->to && within(frame->startedMs, frameMs));
    if (const auto face = faces_.constFind(lineId); face != faces_.constEnd())
        moves.more = moves.more || (face->from.rgba() != face->to.rgba() && within(face->startedMs, frameMs));
    if (const auto chips = chips_.constFind(lineId); chips != chips_.constEnd()) {
        for (const RiseState& chip : *chips) moves.more = moves.more || (chip.startedMs && within(*chip.startedMs, riseMs));
    }
    return moves;
}

// True also when nothing moves at all. The slack is 4 * 16 = 64 ms, so a colour change counts
// until 314 ms after its start.
bool BubbleMotion::onlyHeightMoves(const QString& lineId) const {
    // A frame, a colour or a rise that ended since the row was laid out is drawn at its end by
    // laying the row out anew, so those that ended lately count as moving.
    return !movesOf(lineId, nowMs(), 4 * frameInterval.count()).more;
}

void BubbleMotion::tick() {
    const qint64 now = nowMs();
    // Each line is drawn once more after its motion ended, at the end state.
    const QSet<QString> lines = std::exchange(moving_, {});
    // moving_ was emptied first, so lines that a redraw adds through moving() are kept for the
    // next tick and do not disturb this loop.
    for (const QString& lineId : lines) {
        const Moves moves = movesOf(lineId, now, 0);
        if (moves.height || moves.more) moving_.insert(lineId);
        redraw_(lineId);
    }
    if (moving_.isEmpty()) ticker_.cancel();
}

}  // namespace velto
