#pragma once
// The media editor's preview: the video's picture (or its still) at the video's opacity with the
// photo layers that cover the playhead drawn over it in layer order, or a placeholder line; and
// in crop mode the crop overlay with its bar of Reset and Done. The picture is shown uncropped:
// the crop applies to the saved video.
#include "video_editor_advanced/src/edit_project.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace velto {

class CropOverlay;
class MediaPlayer;

// The photo layers showing at `playhead` (from their start, up to but not at their end), lowest
// layer first, so each is drawn over the ones before it.
std::vector<EditTrack> layersAt(const EditProject& project, double playhead);

class MediaEditPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int shortHeight = 190;
    static constexpr int tallHeight = 260;  // in crop mode

    MediaEditPreview(const EditProject& project, std::function<double()> playhead, QWidget* parent = nullptr);

    void setPlayer(MediaPlayer* player);
    // The overlay and its bar show only over a playable video.
    void showCrop(bool on, const EditCrop& edit);
    CropOverlay* cropOverlay() const { return overlay_; }
    QWidget* cropBar() const { return cropBar_; }
    // The placeholder's line, empty while a picture shows.
    QString placeholderLine() const;
    double aspect() const;

signals:
    // The crop overlay's frame moved, and the crop bar's Reset and Done.
    void cropChanged(EditCrop edit);
    void cropReset();
    void cropDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture as read, or none while it is being read; a null picture when it cannot be.
    const QImage* picture(const QString& path);
    QRect pictureArea() const;
    void placeCrop();

    const EditProject& project_;
    std::function<double()> playhead_;
    QPointer<MediaPlayer> player_;
    CropOverlay* overlay_ = nullptr;
    QWidget* cropBar_ = nullptr;
    std::map<QString, QImage> pictures_;  // stills and photos as read, by path
    std::set<QString> decoding_;
};

}  // namespace velto
