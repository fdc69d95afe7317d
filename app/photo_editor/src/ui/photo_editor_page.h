#pragma once
// The page that hosts the photo editor: it opens the editor on a photo's bytes with the general
// or the profile configuration, answers its text layers with the kit's overlay-text sheet,
// adds the "Faces" tools bar while face looks are offered, and closes with the edited JPEG.
//
//     std::optional<QByteArray> edited = co_await editPhoto(this, bytes);   // none: not edited
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_editor_configs.h"
#include "photo_editor/src/ui/photo_editor_view.h"
#include "toolkit_core/src/json_value.h"

#include <QByteArray>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct TextChoice;

namespace photoEditorPages {
inline const QString editor = QStringLiteral("photo-editor");
}

class PhotoEditorPage : public QWidget, private PhotoEditorHost {
    Q_OBJECT
public:
    // `configs`: a fixed configuration; none: the general one.
    PhotoEditorPage(QByteArray bytes, std::optional<PhotoEditorConfigs> configs, QWidget* parent = nullptr);

    bool isReady() const { return ready_; }
    PhotoEditorView* editor() const { return editor_; }
    const std::optional<Json>& faces() const { return faces_; }

    // The text sheet's start for an existing layer, and the layer of its answer.
    static std::optional<TextChoice> choiceOf(const std::optional<TextLayer>& layer);
    static TextLayer layerOf(const TextChoice& choice);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const PhotoEditorConfigs& configs();
    void mount();
    QWidget* toolsBar();
    void completed(QByteArray bytes) override;
    void closed(bool main) override;
    void unreadable() override;
    QCoro::Task<std::optional<TextLayer>> askText(std::optional<TextLayer> existing) override;
    QCoro::Task<> openFaces();
    void closeWith(std::optional<QByteArray> result);

    QByteArray bytes_;
    std::optional<PhotoEditorConfigs> fixed_;
    std::optional<PhotoEditorConfigs> configs_;
    bool ready_ = false;
    std::optional<QByteArray> result_;
    std::optional<Json> faces_;
    PhotoEditorView* editor_ = nullptr;
    QWidget* spinner_ = nullptr;
};

// Registers the page's route.
void registerPhotoEditorPages();

// The general editor; the edited JPEG, or none when the member left without finishing.
QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* context, QByteArray bytes);
// The editor for a new profile picture: crop and rotate opening square, then tune.
QCoro::Task<std::optional<QByteArray>> editProfilePhoto(QWidget* context, QByteArray bytes);

}  // namespace velto
