#include "video_editor_advanced/src/export_graph.h"

#include "video_editor_advanced/src/edit_numbers.h"

#include <algorithm>
#include <cmath>

namespace velto {

using edit_numbers::threeDecimals;

namespace {

// Leads and tails this short add no padding.
constexpr double kSmallestPad = 0.01;
// A large photo's conversion and fitting are the run's longest steps before its first frame, and
// FFmpeg's scaler takes one thread unless told: four share each without changing a pixel, where
// more cost more to start than they save on one picture.
const QString kPhotoScaleThreads = QStringLiteral("threads=4");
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

void ExportGraph::addPhotoLayers() {
    std::vector<EditTrack> photos = project_.overlays;
    std::stable_sort(photos.begin(), photos.end(), [](const EditTrack& a, const EditTrack& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.start < b.start;
    });
    for (int k = 0; k < int(photos.size()); ++k) {
        const EditTrack& photo = photos[size_t(k)];
        const double shown = photo.start - origin_;
        const double gone = shown + photo.playLength();
        if (gone <= 0) continue;  // over before the project begins; k still counts
        const QString from = threeDecimals(std::max(shown, 0.0));
        // The photo is one frame at the start, read, faded and fitted once, which the overlay
        // holds to the end and shows over its span alone. Looping the file instead would read and
        // fit the whole photo again for every frame, and a frame waiting for its time would have
        // the overlay copy every picture before it. Its time base stays a still's 24 a second.
        inputs_ << "-framerate" << "24" << "-i" << photo.path;
        QStringList chain{"scale=" + kPhotoScaleThreads, "format=rgba"};
        if (photo.opacity < kFullOpacity)
            chain << "colorchannelmixer=aa=" + threeDecimals(std::clamp(photo.opacity, 0.0, 1.0));
        const QString prepared = QStringLiteral("p%1r").arg(k);
        const QString scaled = QStringLiteral("p%1").arg(k);
        const QString beside = QStringLiteral("b%1").arg(k);
        const QString laid = QStringLiteral("o%1").arg(k);
        entries_ << QStringLiteral("[%1:v]").arg(inputCount_) + chain.join(QLatin1Char(',')) + label(prepared);
        // In scale2ref main_w and main_h are the photo's own size and iw and ih the picture's:
        // this fits the photo inside the picture with its own aspect.
        entries_ << label(prepared) + label(picture_) + "scale2ref=w='min(iw,ih*main_w/main_h)':h='min(ih,iw*main_h/main_w)':" +
                        kPhotoScaleThreads + label(scaled) + label(beside);
        // Shown up to but not at its end, as a photo of one second at 24 frames a second is 24
        // frames; half a millisecond keeps a frame's time a rounding below the end out.
        entries_ << label(beside) + label(scaled) + "overlay=x=(W-w)/2:y=(H-h)/2:eof_action=repeat:enable='gte(t," + from +
                        ")*lt(t+0.0005," + threeDecimals(gone) + ")'" +
                        (k + 1 == int(photos.size()) ? QStringLiteral(",format=yuv420p") : QString()) + label(laid);
        picture_ = laid;
        ++inputCount_;
    }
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
