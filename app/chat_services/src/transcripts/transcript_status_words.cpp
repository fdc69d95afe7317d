/*
 * Turns the state of a shared transcription into the one line a member reads, with its icon, busy
 * mark and bar. The first case that fits decides: captions, then stopped, paused for the battery,
 * at rest, and last still running. Work is counted in units, so it is first converted to seconds,
 * and all cases take their times from those same two values.
 */
#include "chat_services/src/transcripts/transcript_status_words.h"

#include <algorithm>

namespace velto {

namespace {

const QString batteryWords = QStringLiteral("battery below 10%");

// None when the whole is unknown or below 1, which also keeps the division away from zero. The
// clamp is needed because the part can exceed an estimated whole.
std::optional<double> fraction(qint64 part, std::optional<qint64> whole) {
    if (!whole || *whole < 1) return std::nullopt;
    return std::clamp(double(part) / double(*whole), 0.0, 1.0);
}

}  // namespace

// Minutes are padded only behind an hour: 65 gives 1:05 and 3725 gives 1:02:05. Negative input
// counts as 0:00.
QString statusTime(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                              : QString::number(seconds / 60))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

std::optional<TranscriptStatusLine> transcriptStatusLine(const TranscriptStatus& status) {
    qint64 done = status.doneCount * status.unitSeconds;
    // The last unit may reach past the end of the recording: 7 units of 10 seconds in a recording
    // of 65 seconds show 1:05, not 1:10.
    if (status.seconds) done = std::min(done, *status.seconds);
    std::optional<qint64> total = status.seconds;
    // Without a known length, the unit count gives an estimate that can be up to a unit too long.
    if (!total && status.totalUnits) total = *status.totalUnits * status.unitSeconds;
    const QString a = statusTime(done);
    const QString b = total ? statusTime(*total) : QString();
    using Icon = TranscriptStatusLine::Icon;

    // Comes before the stopped and battery cases, so caption progress hides both. Without a total
    // it falls through to them.
    if (status.captionedSeconds && total) {
        const QString captioned = statusTime(*status.captionedSeconds);
        const QString words = status.going ? QStringLiteral("Adding captions %1 of %2…").arg(captioned, b)
                                           : QStringLiteral("Captions to %1 of %2").arg(captioned, b);
        return TranscriptStatusLine{words, Icon::closedCaption, status.going, fraction(*status.captionedSeconds, total)};
    }
    if (status.stopped) {
        QString words = QStringLiteral("Transcribing stopped");
        if (status.doneCount > 0) {
            words += QStringLiteral(" at ") + a;
            if (total) words += QStringLiteral(" of ") + b;
        }
        return TranscriptStatusLine{words, Icon::stopCircle, false, std::nullopt};
    }
    if (status.batteryPaused) {
        QString words;
        if (status.doneCount == 0) words = QStringLiteral("Transcribing paused · ") + batteryWords;
        else if (total) words = QStringLiteral("Transcribing paused at %1 of %2 · ").arg(a, b) + batteryWords;
        else words = QStringLiteral("Transcribing paused after %1 · ").arg(a) + batteryWords;
        return TranscriptStatusLine{words, Icon::batteryAlert, false, std::nullopt};
    }
    // At rest, there is only something to say once a unit is done and the total is known.
    if (!status.going) {
        if (status.doneCount == 0 || !total) return std::nullopt;
        return TranscriptStatusLine{QStringLiteral("Transcribed %1 of %2").arg(a, b), Icon::none, false, std::nullopt};
    }
    // No fraction until the first unit is done, so progress stays unset rather than 0.
    if (status.doneCount == 0) return TranscriptStatusLine{QStringLiteral("Transcribing audio…"), Icon::none, true, std::nullopt};
    const QString words = total ? QStringLiteral("Transcribing %1 of %2…").arg(a, b)
                                : QStringLiteral("Transcribing %1 so far…").arg(a);
    return TranscriptStatusLine{words, Icon::none, true, fraction(done, total)};
}

}  // namespace velto
