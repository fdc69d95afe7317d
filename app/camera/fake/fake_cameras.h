#pragma once
// Scripted cameras for tests and the gallery, put in place of the system's while the object
// lives: opens that succeed after a delay on the project clock, fail, or fail only with the
// microphone; stills and recordings are copies of bytes the test chose, written to new files.
#include "camera/src/camera_port.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

namespace velto::testing_support {

class FakeCameras : public CameraBackend {
public:
    FakeCameras();
    ~FakeCameras() override;

    QList<CameraDevice> devices{{"front", "Front camera", CameraLens::front}, {"back", "Back camera", CameraLens::back}};
    QByteArray still;       // the bytes of every still
    QByteArray video;       // the bytes of every recording
    QSize pictureSize{1280, 720};
    std::chrono::milliseconds openDelay{0};
    std::chrono::milliseconds stopDelay{0};
    std::optional<QString> openFailure;
    bool microphoneFails = false;
    std::optional<QString> pictureFailure;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    std::optional<QString> cutShort;  // the stop's recording is written, cut short for this reason

    // What was asked of the cameras so far.
    int made = 0;
    int live = 0;  // made and not yet disposed
    int mostLive = 0;
    std::vector<MediaSettings> settingsMade;
    QStringList devicesMade;
    QStringList files;  // every still and recording written

    QList<CameraDevice> list() override { return devices; }
    std::unique_ptr<CameraUnit> make(const CameraDevice& device, const MediaSettings& settings) override;

    // A small JPEG, `size` wide and high as stored, with an EXIF orientation tag.
    static QByteArray jpegWithOrientation(QSize size, int orientation);
};

}  // namespace velto::testing_support
