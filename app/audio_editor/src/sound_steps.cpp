/*
 * Builds piece lists for the editor's edits and writes such a list as FFmpeg filter text. The
 * builders in SoundSteps do not know the sound's length and check no times, so an edit at the very
 * start or end yields empty spans. soundGraph() drops those through usable(), gives each piece
 * left a chain in one common format and joins the chains into [out]. A text from SoundEffects
 * travels as the filter of a PartOf and runs between its trim and that format.
 */
#include "audio_editor/src/sound_steps.h"

#include "ffmpeg/src/audio_operations.h"

#include <QStringList>

namespace velto {

namespace {

QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3); }

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// Drops spans too short to give concat any sound. In a sound of 1000 ms a start of 995 is refused
// and 994 passes; remove(0, 400) loses its first piece, 0 to 0, here. An end past the sound is let
// through, as atrim stops where the sound does.
bool usable(const SoundPiece& piece, qint64 lengthMs) {
    if (const auto* part = std::get_if<PartOf>(&piece)) {
        if (part->start >= lengthMs - 5) return false;
        return !part->end || *part->end > part->start + 5;
    }
    if (const auto* silence = std::get_if<Silence>(&piece)) return silence->ms >= 1;
    return true;
}

}  // namespace

namespace SoundSteps {

SoundPieces keep(qint64 start, qint64 end) { return {PartOf{start, end, {}}}; }

SoundPieces remove(qint64 start, qint64 end) { return {PartOf{0, start, {}}, PartOf{end, {}, {}}}; }

SoundPieces silence(qint64 start, qint64 end) {
    return {PartOf{0, start, {}}, Silence{end - start}, PartOf{end, {}, {}}};
}

SoundPieces insertSilence(qint64 at, qint64 ms) { return {PartOf{0, at, {}}, Silence{ms}, PartOf{at, {}, {}}}; }

SoundPieces paste(qint64 start, qint64 end) { return {PartOf{0, start, {}}, OtherSound{}, PartOf{end, {}, {}}}; }

SoundPieces effect(qint64 start, qint64 end, const QString& filter) {
    return {PartOf{0, start, {}}, PartOf{start, end, filter}, PartOf{end, {}, {}}};
}

// Halving both channels keeps their sum in range where two loud samples meet.
SoundPieces mono() { return {PartOf{0, {}, QStringLiteral("pan=mono|c0=0.5*c0+0.5*c1")}}; }

}  // namespace SoundSteps

namespace SoundEffects {

QString speed(double factor) {
    // The tempo chain refuses a factor that halving or doubling would never bring into range.
    QStringList parts = tempoChain(factor);
    // The chain leaves out a tempo of about 1; the effect still writes the one filter.
    if (parts.isEmpty()) parts << QStringLiteral("atempo=") + QString::number(factor, 'f', 4);
    return parts.join(QLatin1Char(','));
}

// A gain of 0 writes nothing; with both at 0 the text is empty, which soundGraph() takes as no
// filter.
QString equalizer(double bass, double treble) {
    QStringList parts;
    if (bass != 0) parts << QStringLiteral("bass=g=") + oneDecimal(bass);
    if (treble != 0) parts << QStringLiteral("treble=g=") + oneDecimal(treble);
    return parts.join(QLatin1Char(','));
}

QString gain(double db) { return QStringLiteral("volume=") + oneDecimal(db) + QStringLiteral("dB"); }

QString fadeIn(qint64 ms) { return QStringLiteral("afade=t=in:st=0:d=") + seconds(ms); }

// The fade starts at the piece's own zero, set by asetpts, and what follows it is silent: the span
// must be as long as the fade.
QString fadeOut(qint64 ms) { return QStringLiteral("afade=t=out:st=0:d=") + seconds(ms); }

}  // namespace SoundEffects

QString soundGraph(const SoundPieces& pieces, const QString& layout, qint64 lengthMs) {
    SoundPieces kept;
    for (const SoundPiece& piece : pieces)
        if (usable(piece, lengthMs)) kept.push_back(piece);
    // concat needs at least one input, so an edit that leaves nothing becomes a tenth of a second
    // of silence.
    if (kept.empty()) kept.push_back(Silence{100});

    // concat joins only streams of the same sample format, rate and layout, so every chain ends in
    // this.
    const QString format = QStringLiteral("aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=") + layout;
    const auto spans = std::count_if(kept.begin(), kept.end(), [](const SoundPiece& p) { return std::holds_alternative<PartOf>(p); });
    QStringList chains;
    if (spans > 1) {
        // An input can be read by one chain only, so several spans need a copy each, and each copy
        // must be used.
        QString split = QStringLiteral("[0:a]asplit=") + QString::number(spans);
        for (int k = 0; k < spans; ++k) split += QStringLiteral("[s%1]").arg(k);
        chains << split;
    }
    // Counts spans alone, while [p] counts all pieces: silence(2000, 3000) in a longer sound gives
    // [s0] to [p0], silence to [p1] and [s1] to [p2].
    int nextSplit = 0;
    QString labels;
    for (size_t i = 0; i < kept.size(); ++i) {
        const QString label = QStringLiteral("[p%1]").arg(i);
        labels += label;
        if (const auto* part = std::get_if<PartOf>(&kept[i])) {
            const QString source = spans < 2 ? QStringLiteral("[0:a]") : QStringLiteral("[s%1]").arg(nextSplit++);
            QString trim = QStringLiteral("atrim=start=") + seconds(part->start);
            if (part->end) trim += QStringLiteral(":end=") + seconds(*part->end);
            QStringList filters{trim, QStringLiteral("asetpts=PTS-STARTPTS")};
            if (part->filter && !part->filter->isEmpty()) filters << *part->filter;
            filters << format;
            chains << source + filters.join(QLatin1Char(',')) + label;
        } else if (const auto* silence = std::get_if<Silence>(&kept[i])) {
            // anullsrc never ends by itself; the trim gives it its length.
            chains << QStringLiteral("anullsrc=r=44100:cl=") + layout + QStringLiteral(",atrim=duration=") +
                          seconds(silence->ms) + QLatin1Char(',') + format + label;
        } else {
            chains << QStringLiteral("[1:a]") + format + label;
        }
    }
    chains << labels + QStringLiteral("concat=n=%1:v=0:a=1[out]").arg(kept.size());
    return chains.join(QLatin1Char(';'));
}

}  // namespace velto
