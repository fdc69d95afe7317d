#pragma once
// The faces page: puts a face look on every face of a photo and closes with the photo as a new
// JPEG. Without a face detector it finds no face, shows the photo with the tray dimmed and
// inert, and "Done" hands the photo back unchanged with the look cleared.
//
//     std::optional<FacesResult> result = co_await editFaces(this, bytes, look);   // none: backed out
#include "face_filters/src/face_look.h"
#include "face_filters/src/face_picture.h"
#include "ui/src/page_frame.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class FaceFilterTray;
class FacesPhoto;

namespace facesPages {
inline const QString faces = QStringLiteral("faces");
}

struct FacesResult {
    QByteArray bytes;
    FaceLook look;
};

// The status line: looking, or how many faces the picture has (none: no picture).
QString facesStatus(bool looking, std::optional<qsizetype> faces);

class FacesPage : public PageFrame {
    Q_OBJECT
public:
    using Opener = std::function<QCoro::Task<std::optional<FacePicture>>(QByteArray)>;

    // `open` finds the faces of the photo; FacePicture::open unless a test gives its own.
    FacesPage(QByteArray bytes, FaceLook look, Opener open = {}, QWidget* parent = nullptr);

    const FaceLook& look() const { return look_; }
    bool isLooking() const { return looking_; }
    bool isSaving() const { return saving_; }
    FaceFilterTray* tray() const { return tray_; }
    QString status() const;

private:
    QCoro::Task<> find(Opener open);
    QCoro::Task<> save();
    void done();
    void setLook(const FaceLook& look);
    void buildBar();
    void refresh();
    void closeWith(FacesResult result);

    QByteArray bytes_;
    FaceLook look_;
    std::optional<FacePicture> picture_;
    bool looking_ = true;
    bool saving_ = false;
    FacesPhoto* photo_ = nullptr;
    QLabel* status_ = nullptr;
    FaceFilterTray* tray_ = nullptr;
};

// Registers the page's route.
void registerFacesPages();

QCoro::Task<std::optional<FacesResult>> editFaces(QWidget* context, QByteArray bytes, FaceLook look);

// Fills the photo editor's faces hook with this page; `shownTest` says whether its "Faces"
// button shows.
void attachFacesToPhotoEditor(std::function<bool()> shownTest);

}  // namespace velto

Q_DECLARE_METATYPE(velto::FacesResult)
