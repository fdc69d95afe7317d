#pragma once
// The rules of the inline players that are plain arithmetic and wording: clock texts, the
// known-length rule, seeking by seconds, playback speeds, the sound bar's text line, what a
// player that could not play says, the caption on screen at a moment and which video buttons
// fit a width. The player views draw from these.
#include "media/src/timed_words.h"

#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace velto {

class MediaPlayer;

// Whole minutes (never turned into hours), ":", the seconds of the minute as two digits.
QString videoClock(std::chrono::microseconds duration);

// The editors' clock: minutes, a colon, seconds in two digits, a point and tenths. 83456 ms is
// "1:23.4" and 900 is "0:00.9"; minutes go past 59 without becoming hours, and a time before
// the start reads as the start.
QString editTime(double milliseconds);

// The length when it is at least 1 µs and under 24 hours; otherwise unknown.
std::optional<std::chrono::microseconds> playerLength(std::chrono::microseconds value);

// "0:12 / 1:00", or the position alone while the length is unknown.
QString videoTimes(std::chrono::microseconds position, std::chrono::microseconds length);

// The position `seconds` away, never below 0 and, when the length is known, never past it.
std::chrono::microseconds seekTarget(std::chrono::microseconds position, std::chrono::microseconds length, int seconds);
void seekWithin(MediaPlayer& player, int seconds);

// 1, 1.25, 1.5, 1.75, 2, 0.75: the order the speed button steps through.
const std::vector<double>& playbackSpeeds();
// The speed after `speed`, wrapping round; a speed not in the list steps to the first.
double nextSpeed(double speed);
// "1×", "1.25×", "1.5×", "0.75×".
QString speedLabel(double speed);

// "Could not play it: " and what went wrong, as a player says it in place of its media.
QString couldNotPlayText(const std::exception& failure);

// The line under the sound bar: the error, else the label while the length is 0, else the
// times with the label after " · "; none when there is nothing to say.
std::optional<QString> audioBarText(const std::optional<QString>& error, const QString& label,
                                    std::chrono::microseconds position, std::chrono::microseconds length);

// The cue on screen at `position` in cues sorted by start: the last one that started at or
// before it, while it has not ended.
std::optional<TimedWords> captionAt(const QList<TimedWords>& cues, std::chrono::microseconds position);

// The buttons under a video and how they sit at a width.
enum class VideoButton { back, play, forward, mute, fullScreen };
struct VideoControlsLayout {
    bool oneRow = true;                 // else the times text on a line of its own above them
    std::vector<VideoButton> buttons;   // in the order shown
};
// Each button takes 40 pixels; one row needs 96 more for the times text.
VideoControlsLayout videoControlsLayout(double width, bool fullScreen);

}  // namespace velto
