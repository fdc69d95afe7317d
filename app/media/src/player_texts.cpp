/*
 * Turns player times, speeds and widths into the texts and choices that player views show. Only
 * seekWithin acts on a player: it reads the position and length and hands seek a clamped target.
 * playerLength decides for videoTimes and seekTarget whether a length is usable, while
 * audioBarText tests only for a length above zero.
 */
#include "media/src/player_texts.h"

#include "media/src/media_player.h"

#include <algorithm>
#include <cmath>

namespace velto {

using std::chrono::microseconds;

QString editTime(double milliseconds) {
    // Rounding to whole milliseconds comes first, then the tenths are cut, not rounded: 59999.6
    // becomes 60000 and reads 1:00.0, while 1999 reads 0:01.9.
    const qint64 whole = std::max<qint64>(0, std::llround(milliseconds));
    return QStringLiteral("%1:%2.%3")
        .arg(whole / 60'000)
        .arg((whole / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg((whole / 100) % 10);
}

QString videoClock(microseconds duration) {
    const qint64 seconds = std::max<qint64>(0, duration.count() / 1'000'000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<microseconds> playerLength(microseconds value) {
    if (value.count() < 1 || value.count() > 86'399'999'999) return std::nullopt;
    return value;
}

QString videoTimes(microseconds position, microseconds length) {
    QString text = videoClock(std::max(position, microseconds(0)));
    if (auto known = playerLength(length)) text += QStringLiteral(" / ") + videoClock(*known);
    return text;
}

microseconds seekTarget(microseconds position, microseconds length, int seconds) {
    microseconds target = std::max(position + std::chrono::seconds(seconds), microseconds(0));
    // A length of 0 counts as unknown and must not clamp, or each seek would land at the start.
    // With a known 60 s, 10 s forward from 55 s gives 60 s.
    if (auto known = playerLength(length)) target = std::min(target, *known);
    return target;
}

void seekWithin(MediaPlayer& player, int seconds) {
    player.seek(seekTarget(player.position(), player.length(), seconds));
}

const std::vector<double>& playbackSpeeds() {
    static const std::vector<double> speeds{1, 1.25, 1.5, 1.75, 2, 0.75};
    return speeds;
}

double nextSpeed(double speed) {
    const auto& speeds = playbackSpeeds();
    const auto found = std::find(speeds.begin(), speeds.end(), speed);
    // The -1 sends an unlisted speed to index 0. From 0.75 at index 5, 6 % 6 wraps to 0 as well.
    // The exact comparison in find works because the listed speeds have exact binary values.
    const long at = found == speeds.end() ? -1 : long(found - speeds.begin());
    return speeds[size_t(at + 1) % speeds.size()];
}

QString speedLabel(double speed) {
    QString text;
    if (speed == std::floor(speed)) {
        text = QString::number(qint64(speed));
    } else {
        text = QString::number(speed, 'f', 2);
        // One chop is enough for the listed speeds: 1.50 becomes 1.5 and 1.25 stays.
        if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    }
    return text + QStringLiteral("×");
}

QString couldNotPlayText(const std::exception& failure) {
    return QStringLiteral("Could not play it: ") + QString::fromUtf8(failure.what());
}

std::optional<QString> audioBarText(const std::optional<QString>& error, const QString& label, microseconds position,
                                    microseconds length) {
    if (error) return error;
    if (length.count() <= 0) {
        if (label.isEmpty()) return std::nullopt;
        return label;
    }
    QString text = videoClock(position) + QStringLiteral(" / ") + videoClock(length);
    if (!label.isEmpty()) text += QStringLiteral(" · ") + label;
    return text;
}

std::optional<TimedWords> captionAt(const QList<TimedWords>& cues, microseconds position) {
    // Finds the first cue starting after the position, so the one before it is the latest already
    // started; this relies on the cues being sorted. With cues at 0-2 s and 3-5 s, 3 s gives the
    // second, and 2 s gives none because the end is exclusive.
    const auto after = std::upper_bound(cues.begin(), cues.end(), position,
                                        [](microseconds at, const TimedWords& cue) { return at < cue.start(); });
    if (after == cues.begin()) return std::nullopt;
    const TimedWords& cue = *(after - 1);
    if (position < cue.end()) return cue;
    return std::nullopt;
}

VideoControlsLayout videoControlsLayout(double width, bool fullScreen) {
    const int count = fullScreen ? 5 : 4;
    VideoControlsLayout layout;
    const std::vector<VideoButton> shownOrder{VideoButton::back, VideoButton::play, VideoButton::forward,
                                              VideoButton::mute, VideoButton::fullScreen};
    if (width >= count * 40 + 96) {
        for (VideoButton button : shownOrder)
            if (button != VideoButton::fullScreen || fullScreen) layout.buttons.push_back(button);
        return layout;
    }
    layout.oneRow = false;
    std::vector<VideoButton> byImportance{VideoButton::play, VideoButton::fullScreen, VideoButton::mute,
                                          VideoButton::back, VideoButton::forward};
    if (!fullScreen) std::erase(byImportance, VideoButton::fullScreen);
    // As many buttons as fit are taken by importance, then put back in shown order. Outside full
    // screen a width of 130 fits 3: play, mute and back are kept and appear as back, play, mute. A
    // negative width fits none.
    const size_t fit = std::min(byImportance.size(), size_t(std::max(0.0, std::floor(width / 40))));
    const std::vector<VideoButton> kept(byImportance.begin(), byImportance.begin() + long(fit));
    for (VideoButton button : shownOrder)
        if (std::find(kept.begin(), kept.end(), button) != kept.end()) layout.buttons.push_back(button);
    return layout;
}

}  // namespace velto
