/*
 * Computes the audio editor's settings, labels and visible ranges from plain values, with no state
 * kept between calls. Draft values are clamped as they are read, and the subtitle is put together
 * from the same speed and pitch labels that can be shown alone. Both view functions clamp the
 * start last, against the room that the view's length leaves in the recording.
 */
#include "audio_editor/src/audio_edit_rules.h"

#include "platform/src/json.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace velto {

qint64 roundMs(double value) { return std::llround(value); }

QString workFingerprint(const QString& path) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : path.toUtf8()) {
        // The cast to quint8 matters where char is signed: a byte above 127 would otherwise spread
        // ones into the upper bits and change the folder name.
        hash ^= quint64(quint8(byte));
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 16);
}

OutputSettings OutputSettings::fromDraft(const Json& draft) {
    OutputSettings settings;
    settings.volume = std::clamp(json::number(draft, "volume").value_or(1.0), 0.1, 3.0);
    settings.speed = std::clamp(json::number(draft, "speed").value_or(1.0), 0.5, 2.0);
    const Json* keep = json::member(draft, "keepPitch");
    // Only an explicit false turns this off; a missing or non-boolean value keeps the pitch.
    settings.keepPitch = !(keep && keep->is_boolean() && !keep->get<bool>());
    settings.semitones = std::clamp(json::number(draft, "semitones").value_or(0.0), -12.0, 12.0);
    return settings;
}

QString OutputSettings::speedLabel(double speed) {
    // "1.00" loses ".00", "1.50" loses its last "0", and "0.75" stays whole.
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    QString text = QString::number(speed, 'f', 2);
    const QRegularExpressionMatch match = trailing.match(text);
    if (match.hasMatch()) text.truncate(match.capturedStart());
    return text + QStringLiteral("×");
}

QString OutputSettings::pitchLabel(double semitones) {
    const qint64 n = roundMs(semitones);
    if (n == 0) return QStringLiteral("As recorded");
    const qint64 size = std::abs(n);
    return (n > 0 ? QStringLiteral("+") : QStringLiteral("−")) + QString::number(size) + QStringLiteral(" semitone") +
           (size == 1 ? QString() : QStringLiteral("s"));
}

QString outputSubtitle(const OutputSettings& settings) {
    return QString::number(roundMs(settings.volume * 100)) + QStringLiteral("% · ") + OutputSettings::speedLabel(settings.speed) +
           QStringLiteral(" · ") + OutputSettings::pitchLabel(settings.semitones);
}

MsRange zoomedView(MsRange view, double factor, qint64 lengthMs) {
    // Zooming in stops at 200 ms, or at the whole length of a shorter recording. For 4000 to 6000
    // of 10,000 ms, a factor of 0.5 gives a span of 1000 and the view 4500 to 5500.
    const qint64 span = std::clamp(roundMs(double(view.length()) * factor), std::min<qint64>(lengthMs, 200),
                                   std::max<qint64>(lengthMs, 1));
    const qint64 centre = view.start + view.length() / 2;
    const qint64 start = std::clamp(centre - span / 2, qint64(0), std::max<qint64>(lengthMs - span, 0));
    return {start, start + span};
}

MsRange overviewView(double x, double width, MsRange view, qint64 lengthMs) {
    // A strip with no width yet must not cause a division by zero.
    const double w = std::max(width, 1.0);
    const qint64 start = std::clamp(roundMs(x / w * double(lengthMs) - double(view.length()) / 2), qint64(0),
                                    std::max<qint64>(lengthMs - view.length(), 0));
    return {start, start + view.length()};
}

}  // namespace velto
