#pragma once
// The on-screen frame of a create project: the clip layer (the picture or text screen, or the
// live video the studio plays) under the overlay layer (overlays and caption), in a box of the
// shape's ratio. Each layer repaints only when what it draws changed, so dragging an overlay
// leaves the picture alone.
#include "create/src/create_frames.h"
#include "create/src/create_project.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace velto {

class VeltoIcon;

class CreateFrameView : public QWidget {
    Q_OBJECT
public:
    // One painting layer; its signature names everything it draws. Its drawing is kept as an
    // image, since Qt repaints a layer whenever one above it changes: that repaint only copies.
    class Layer : public QWidget {
    public:
        explicit Layer(QWidget* parent);
        // Draws anew only when the signature differs from the one drawn last.
        void present(QString signature, std::optional<CreateClip> clip, std::optional<QImage> picture,
                  std::vector<CreateOverlay> overlays, std::optional<TimedWords> caption);
        // How many times the layer drew its frame (not copies of the kept image).
        int drawCount() const { return draws_; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QString signature_;
        std::optional<CreateClip> clip_;
        std::optional<QImage> picture_;
        std::vector<CreateOverlay> overlays_;
        std::optional<TimedWords> caption_;
        QImage drawn_;
        bool stale_ = true;
        int draws_ = 0;
    };

    explicit CreateFrameView(CreateFrames& frames = CreateFrames::shared(), QWidget* parent = nullptr);

    void setShape(CreateShape shape);
    void setFolder(const QString& folder);
    void setClip(std::optional<CreateClip> clip);
    void setOverlays(std::vector<CreateOverlay> overlays);
    void setCaption(std::optional<TimedWords> caption);
    // The studio's player while a video clip plays; shown on black in place of the clip layer.
    void setLiveVideo(QWidget* video);

    const Layer& clipLayer() const { return *clipLayer_; }
    const Layer& overlayLayer() const { return *overlayLayer_; }
    const std::optional<QImage>& picture() const { return picture_; }
    bool showsFilmIcon() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readClipIfChanged();
    void refresh();
    QRect frameBox() const;

    CreateFrames& frames_;
    CreateShape shape_ = CreateShape::tall;
    QString folder_;
    std::optional<CreateClip> clip_;
    std::vector<CreateOverlay> overlays_;
    std::optional<TimedWords> caption_;
    QPointer<QWidget> liveVideo_;
    std::optional<QImage> picture_;
    std::optional<QString> readKey_;  // none until first shown
    Layer* clipLayer_;
    Layer* overlayLayer_;
    VeltoIcon* filmIcon_;
};

}  // namespace velto
