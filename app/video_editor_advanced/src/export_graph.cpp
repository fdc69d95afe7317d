#include "video_editor_advanced/src/export_graph.h"

#include "video_editor_advanced/src/edit_numbers.h"

#include <algorithm>
#include <cmath>

namespace velto {

using edit_numbers::threeDecimals;

namespace {

// Leads and tails this short add no padding.
constexpr double kSmallestPad = 0.01;
// Opacities and volumes this close to full leave the picture and the sound untouched.
constexpr double kFullOpacity = 0.995;
constexpr double kSameVolume = 0.01;

QString label(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

}  // namespace

ExportGraph::ExportGraph(const EditProject& project)
    : project_(project), origin_(project.origin()), span_(project.span()) {
    addPicture();
    addSounds();
    addMix();
    addCuts();
}

void ExportGraph::addPicture() {
    if (!project_.video) return;
    const EditTrack& video = *project_.video;
    if (video.isStill) inputs_ << "-loop" << "1" << "-framerate" << "24";
    inputs_ << "-i" << video.path;

    QStringList chain;
    if (video.isStill) chain << "trim=duration=" + threeDecimals(video.playLength());
    else if (video.trimmedTo) chain << "trim=duration=" + threeDecimals(*video.trimmedTo);
    chain << "setpts=PTS-STARTPTS";
    // An extended video holds its last frame from its natural end: that hold is part of the tail.
    double held = 0;
    if (!video.isStill && video.extendedTo)
        held = std::max(0.0, *video.extendedTo - video.trimmedTo.value_or(video.length));
    const double tail = origin_ + span_ - video.end() + held;
    if (tail > kSmallestPad) chain << "tpad=stop_mode=clone:stop_duration=" + threeDecimals(tail);
    const double lead = video.start - origin_;
    if (lead > kSmallestPad) chain << "tpad=start_mode=add:start_duration=" + threeDecimals(lead) + ":color=black";
    if (const auto& crop = project_.crop) {
        chain << QStringLiteral("crop=iw*%1:ih*%2:iw*%3:ih*%4")
                     .arg(threeDecimals(crop->right - crop->left), threeDecimals(crop->bottom - crop->top),
                          threeDecimals(crop->left), threeDecimals(crop->top));
    }
    if (video.opacity < kFullOpacity) {
        const QString v = threeDecimals(std::clamp(video.opacity, 0.0, 1.0));
        chain << QStringLiteral("format=rgb24,colorchannelmixer=rr=%1:gg=%1:bb=%1").arg(v);
    }
    chain << "format=yuv420p";
    entries_ << "[0:v]" + chain.join(QLatin1Char(',')) + "[v0]";
    picture_ = QStringLiteral("v0");
    inputCount_ = 1;
    addPhotoLayers();
}

namespace {

// A stretch of the timeline over which the same photos show. `low` and `high` are included
// where told (a layer shows from its first to its last moment, both included).
struct LayerPiece {
    double low = 0;
    double high = 0;
    bool lowIn = true;
    bool highIn = true;
    std::vector<int> shown;  // places in the stacked photos, lowest first
};

QString enableFor(const LayerPiece& piece) {
    const QString low = threeDecimals(piece.low);
    const QString high = threeDecimals(piece.high);
    if (piece.lowIn && piece.highIn) return "between(t," + low + QLatin1Char(',') + high + QLatin1Char(')');
    return QStringLiteral("%1(t,%2)*%3(t,%4)").arg(piece.lowIn ? "gte" : "gt", low, piece.highIn ? "lte" : "lt", high);
}

// The stretches of the timeline with photos, in time order: each boundary of a layer's span is
// a stretch of its own (the layers ending there and those starting there all show), then the
// stretch up to the next boundary; neighbours that show the same photos are one.
std::vector<LayerPiece> layerPieces(const std::vector<std::pair<double, double>>& spans) {
    std::vector<double> bounds;
    for (const auto& [from, gone] : spans) bounds.insert(bounds.end(), {from, gone});
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<LayerPiece> pieces;
    const auto add = [&](LayerPiece piece, const auto& shows) {
        for (int k = 0; k < int(spans.size()); ++k)
            if (shows(spans[size_t(k)])) piece.shown.push_back(k);
        if (piece.shown.empty()) return;
        if (!pieces.empty() && pieces.back().shown == piece.shown && pieces.back().high == piece.low &&
            (pieces.back().highIn || piece.lowIn)) {
            pieces.back().high = piece.high;
            pieces.back().highIn = piece.highIn;
            return;
        }
        pieces.push_back(std::move(piece));
    };
    for (size_t i = 0; i < bounds.size(); ++i) {
        const double at = bounds[i];
        add(LayerPiece{at, at, true, true, {}}, [at](const auto& span) { return span.first <= at && at <= span.second; });
        if (i + 1 == bounds.size()) break;
        const double next = bounds[i + 1];
        add(LayerPiece{at, next, false, false, {}},
            [at, next](const auto& span) { return span.first <= at && next <= span.second; });
    }
    return pieces;
}

}  // namespace

void ExportGraph::addPhotoLayers() {
    std::vector<EditTrack> photos = project_.overlays;
    std::stable_sort(photos.begin(), photos.end(), [](const EditTrack& a, const EditTrack& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.start < b.start;
    });
    // The photos that show, by their place among all of them (labels keep that place), with
    // their spans on the project timeline.
    std::vector<int> places;
    std::vector<std::pair<double, double>> spans;
    for (int k = 0; k < int(photos.size()); ++k) {
        const EditTrack& photo = photos[size_t(k)];
        const double shown = photo.start - origin_;
        const double gone = shown + photo.playLength();
        if (gone <= 0) continue;  // over before the project begins; k still counts
        places.push_back(k);
        spans.emplace_back(std::max(shown, 0.0), gone);
    }
    if (places.empty()) return;
    const std::vector<LayerPiece> pieces = layerPieces(spans);
    // One photo over one stretch goes straight over the video, as it is. Otherwise every overlay
    // laid over the video would copy each of its frames (FFmpeg does so while the photo it holds
    // could still be followed by another), which costs more than the blending. So the photos of
    // each stretch are stacked once into one see-through picture of the video's size, and those
    // pictures, timed at their stretches' starts, go over the video as one stream by one overlay.
    const bool single = pieces.size() == 1 && pieces.front().shown.size() == 1;
    std::vector<int> uses(places.size(), 0);
    for (const LayerPiece& piece : pieces)
        for (const int shown : piece.shown) ++uses[size_t(shown)];

    std::vector<QStringList> copies(places.size());  // each photo's fitted copies, one per use
    for (int i = 0; i < int(places.size()); ++i) {
        const EditTrack& photo = photos[size_t(places[size_t(i)])];
        const int k = places[size_t(i)];
        // The photo is read, decoded and fitted once, as one frame; the overlay repeats it and
        // shows it for its span. A looped input would decode and scale the full-size photo again
        // for every frame of the video.
        inputs_ << "-i" << photo.path;
        // Fitted first, so the photo's colours are converted at the picture's size, not its own;
        // only a see-through photo needs the alpha channel of its own.
        QStringList chain;
        if (photo.opacity < kFullOpacity) {
            chain << "format=rgba" << "colorchannelmixer=aa=" + threeDecimals(std::clamp(photo.opacity, 0.0, 1.0));
        }
        const QString fitted = QStringLiteral("p%1r").arg(k);
        const QString scaled = QStringLiteral("p%1").arg(k);
        const QString beside = QStringLiteral("b%1").arg(k);
        // In scale2ref main_w and main_h are the photo's own size and iw and ih the picture's:
        // this fits the photo inside the picture with its own aspect.
        entries_ << QStringLiteral("[%1:v]").arg(inputCount_) + label(picture_) +
                        "scale2ref=w='min(iw,ih*main_w/main_h)':h='min(ih,iw*main_h/main_w)'" + label(fitted) + label(beside);
        picture_ = beside;
        ++inputCount_;
        if (single) chain << "setpts=PTS-STARTPTS+" + threeDecimals(spans[size_t(i)].first) + "/TB";
        // Converted once for all its stacks, which would each convert a copy of their own.
        else chain << "format=yuva420p";
        const int count = uses[size_t(i)];
        if (count == 1) {
            entries_ << label(fitted) + chain.join(QLatin1Char(',')) + label(scaled);
            copies[size_t(i)] << scaled;
            continue;
        }
        QString split = label(fitted) + chain.join(QLatin1Char(',')) + QStringLiteral(",split=%1").arg(count);
        for (int c = 0; c < count; ++c) {
            copies[size_t(i)] << QStringLiteral("p%1c%2").arg(k).arg(c);
            split += label(copies[size_t(i)].back());
        }
        entries_ << split;
    }

    QString over;
    QString when;
    if (single) {
        over = copies.front().front();
        when = enableFor(pieces.front());
    } else {
        // A see-through picture of the video's size for each stretch to be stacked on.
        const int count = int(pieces.size());
        entries_ << QStringLiteral("color=c=black@0:s=16x16:r=1:d=1,format=yuva420p[cv]");
        entries_ << "[cv]" + label(picture_) + "scale2ref=w=iw:h=ih[cvr][bcv]";
        picture_ = QStringLiteral("bcv");
        QStringList canvases;
        if (count == 1) {
            canvases << QStringLiteral("cvr");
        } else {
            QString split = QStringLiteral("[cvr]split=%1").arg(count);
            for (int c = 0; c < count; ++c) {
                canvases << QStringLiteral("cv%1").arg(c);
                split += label(canvases.back());
            }
            entries_ << split;
        }
        std::vector<int> taken(places.size(), 0);
        QString stream;
        QStringList whens;
        for (int j = 0; j < count; ++j) {
            const LayerPiece& piece = pieces[size_t(j)];
            // Timed in microseconds: a stretch that starts just after a boundary starts one later.
            const QString start = "settb=1/1000000,setpts=PTS-STARTPTS+" + threeDecimals(piece.low) + "/TB" +
                                  (piece.lowIn ? QString() : QStringLiteral("+1"));
            QString stack = canvases[j];
            for (size_t n = 0; n < piece.shown.size(); ++n) {
                const int shown = piece.shown[n];
                const bool last = n + 1 == piece.shown.size();
                const QString next = last ? QStringLiteral("q%1").arg(j) : QStringLiteral("s%1n%2").arg(j).arg(n);
                QString entry = label(stack) + label(copies[size_t(shown)][taken[size_t(shown)]++]) +
                                "overlay=x=(W-w)/2:y=(H-h)/2";
                if (last) entry += QLatin1Char(',') + start;
                entries_ << entry + label(next);
                stack = next;
            }
            stream += label(stack);
            whens << enableFor(piece);
        }
        if (count == 1) {
            over = QStringLiteral("q0");
        } else {
            entries_ << stream + QStringLiteral("interleave=n=%1[lay]").arg(count);
            over = QStringLiteral("lay");
        }
        when = whens.join(QLatin1Char('+'));
    }
    const QString laid = single ? QStringLiteral("o%1").arg(places.front()) : QStringLiteral("ol");
    entries_ << label(picture_) + label(over) + "overlay=x=(W-w)/2:y=(H-h)/2:eof_action=repeat:enable='" + when +
                    "',format=yuv420p" + label(laid);
    picture_ = laid;
}

void ExportGraph::addSounds() {
    for (int j = 0; j < int(project_.audio.size()); ++j) {
        const EditTrack& sound = project_.audio[size_t(j)];
        inputs_ << "-i" << sound.path;
        QStringList chain;
        const double natural = sound.trimmedTo.value_or(sound.length);
        if (sound.extendedTo && *sound.extendedTo > natural)
            chain << "aloop=loop=-1:size=2147483647" << "atrim=duration=" + threeDecimals(*sound.extendedTo);
        else if (sound.trimmedTo) chain << "atrim=duration=" + threeDecimals(*sound.trimmedTo);
        chain << "asetpts=PTS-STARTPTS";
        if (std::abs(sound.volume - 1) > kSameVolume) chain << "volume=" + edit_numbers::twoDecimals(sound.volume);
        const qint64 delay = edit_numbers::wholeMillis(sound.start - origin_);
        if (delay > 0) chain << QStringLiteral("adelay=%1:all=1").arg(delay);
        entries_ << QStringLiteral("[%1:a]").arg(inputCount_) + chain.join(QLatin1Char(',')) + label(QStringLiteral("a%1").arg(j));
        ++inputCount_;
    }
}

void ExportGraph::addMix() {
    const int count = int(project_.audio.size());
    if (count == 0) return;
    QString mix;
    for (int j = 0; j < count; ++j) mix += label(QStringLiteral("a%1").arg(j));
    const QString span = threeDecimals(span_);
    mix += QStringLiteral("amix=inputs=%1:normalize=0:duration=longest,apad=whole_dur=%2,atrim=duration=%2,"
                          "asetpts=PTS-STARTPTS[am]")
               .arg(count)
               .arg(span);
    entries_ << mix;
    sound_ = QStringLiteral("am");
}

void ExportGraph::addCuts() {
    const QString cuts = project_.cutExpression();
    if (cuts.isEmpty()) return;
    if (!picture_.isEmpty()) {
        entries_ << label(picture_) + "select='not(" + cuts + ")',setpts=N/FRAME_RATE/TB[vc]";
        picture_ = QStringLiteral("vc");
    }
    if (!sound_.isEmpty()) {
        entries_ << label(sound_) + "aselect='not(" + cuts + ")',asetpts=N/SR/TB[ac]";
        sound_ = QStringLiteral("ac");
    }
}

QStringList ExportGraph::arguments(const QString& output, const QStringList& encoder) const {
    QStringList arguments{"-y"};
    arguments << inputs_ << "-filter_complex" << entries_.join(QLatin1Char(';'));
    if (!picture_.isEmpty()) arguments << "-map" << label(picture_) << encoder;
    if (!sound_.isEmpty()) arguments << "-map" << label(sound_) << "-c:a" << "aac" << "-b:a" << "192k";
    arguments << "-movflags" << "+faststart" << output;
    return arguments;
}

}  // namespace velto
