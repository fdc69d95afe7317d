#pragma once
// The one FFmpeg run that writes a media editor project: every track one input, and one filter
// graph that lines picture and sounds up on the project timeline (trims, extensions, black
// lead, held last frame, delays), crops and fades the video, lays the photo layers over it,
// mixes the sounds and removes the cut sections. EditProject::ffmpegArgs answers with it.
#include "video_editor_advanced/src/edit_project.h"

#include <QStringList>

namespace velto {

class ExportGraph {
public:
    explicit ExportGraph(const EditProject& project);

    // "-y", the inputs, "-filter_complex" and the graph, the mappings with their encoders,
    // fast start and `output` last.
    QStringList arguments(const QString& output, const QStringList& encoder) const;

private:
    void addPicture();
    void addPhotoLayers();
    void addSounds();
    void addMix();
    void addCuts();

    const EditProject& project_;
    double origin_;
    double span_;
    QStringList inputs_;
    QStringList entries_;
    int inputCount_ = 0;
    QString picture_;  // the current picture label; empty without a video
    QString sound_;    // the current sound label; empty without sounds
};

}  // namespace velto
