#pragma once
// Cameras for the scanner's tests: each still is a picture the test chose, written to a
// temporary file as a real camera would.
#include "qr_scan/src/ui/qr_camera.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUuid>
#include <stdexcept>

namespace velto::testing_support {

class FakeCameras : public QrCameras {
public:
    FakeCameras() { QrCameras::setCurrent(this); }
    ~FakeCameras() override { QrCameras::setCurrent(nullptr); }

    QList<CameraDevice> devices{{"back", "Back camera", false}, {"front", "Front camera", true}};
    QByteArray still;                   // the picture every still shows
    std::optional<QString> openFailure;
    int live = 0;                       // cameras made and not yet disposed
    QString lastOpened;
    QStringList files;                  // every still written

    QList<CameraDevice> list() override { return devices; }
    std::unique_ptr<QrCamera> create(const CameraDevice& device) override {
        return std::make_unique<Camera>(*this, device.id);
    }

private:
    class Camera : public QrCamera {
    public:
        Camera(FakeCameras& owner, QString id) : owner_(owner), id_(std::move(id)) { ++owner_.live; }
        ~Camera() override { --owner_.live; }
        QCoro::Task<> open() override {
            if (owner_.openFailure) throw std::runtime_error(owner_.openFailure->toStdString());
            owner_.lastOpened = id_;
            co_return;
        }
        QCoro::Task<QString> takePicture() override {
            const QString path = QDir::temp().filePath("fake_still_" + QUuid::createUuid().toString(QUuid::Id128));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(owner_.still);
            owner_.files << path;
            co_return path;
        }
        QWidget* preview(QWidget* parent) override {
            auto* shown = new QLabel("Camera preview", parent);
            shown->setObjectName("fakePreview");
            return shown;
        }

    private:
        FakeCameras& owner_;
        QString id_;
    };
};

}  // namespace velto::testing_support
