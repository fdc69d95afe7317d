#pragma once
// The small screens of the attach flow: the attach sheet with one row per way to attach, the
// thumbnails shown under the caption of several files, and the photo dialog that asks for a
// caption (and offers the photo editor) before a single picture is attached.
#include "chat_advanced/src/addons/attach_choice.h"
#include "chat_advanced/src/addons/picked_file.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;

namespace velto {

class TextController;
class TextField;
class VeltoDialogFrame;
struct VeltoMenuSheetParts;

inline const QString attachNote =
    QStringLiteral("Up to 50 MB (bigger files go phone to phone). Whatever is in the message box goes with it as a caption.");

// The rows of the attach sheet: every choice but the camera's own two, and the video note only
// while video notes can be recorded.
std::vector<AttachChoice> attachSheetChoices();
VeltoMenuSheetParts attachSheetParts();
// The chosen row, or none when the sheet was closed.
QCoro::Task<std::optional<AttachChoice>> showAttachSheet(QWidget* context);

// Up to the first 12 files as 64-unit tiles: a picture cropped to fill, else a file icon.
class FileThumbnails : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownAtMost = 12;
    static constexpr int tileSide = 64;
    static constexpr int gap = 6;

    FileThumbnails(const std::vector<PickedFile>& files, QWidget* parent = nullptr);
    int tileCount() const { return tiles_; }

private:
    int tiles_ = 0;
};

struct PhotoAnswer {
    QString caption;                   // trimmed
    std::optional<QByteArray> edited;  // none when the picture was not edited
};

// "Attach this photo?": the picture, the caption field and Edit (while a photo editor is
// installed), Cancel and Attach.
class PhotoDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureHeightAtMost = 320;

    PhotoDialog(PickedFile file, QString caption, QWidget* parent = nullptr);

    TextController* caption() const { return caption_; }
    const std::optional<QByteArray>& edited() const { return edited_; }
    VeltoDialogFrame* frame() const { return frame_; }

private:
    QCoro::Task<> edit();
    void showPicture(const QImage& picture);

    PickedFile file_;
    TextController* caption_;
    std::optional<QByteArray> edited_;
    QLabel* picture_ = nullptr;
    VeltoDialogFrame* frame_ = nullptr;
    bool editing_ = false;
};

QCoro::Task<std::optional<PhotoAnswer>> askPhoto(QWidget* context, PickedFile file, QString caption);

}  // namespace velto

Q_DECLARE_METATYPE(velto::PhotoAnswer)
