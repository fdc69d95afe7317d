#pragma once
// Picture views of viewable media: a picture decoded off the UI loop at the size it is drawn
// (or at a cache width), from bytes, a file or a network address with its headers, and one
// broken-picture view for whatever cannot be drawn. An item that must first fetch a local copy
// shows a spinner until its loader answers (KeptPicture).
//
//     layout->addWidget(viewableImage(item, {.cacheWidth = 240, .fit = PictureFit::cover}, this));
#include "media/src/picture_decoding.h"
#include "media/src/viewable_media.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace velto {

class BusySpinner;

struct ImageOptions {
    std::optional<int> cacheWidth{};  // none: decoded at the size drawn
    PictureFit fit = PictureFit::contain;
};

// The picture view of an item: a KeptPicture while its loader must answer first, else a
// PictureView of its bytes, its network address or its file, in that order of preference.
QWidget* viewableImage(const ViewableMedia& item, ImageOptions options = {}, QWidget* parent = nullptr);

// Draws the picture at its fit, a spinner (or the share downloaded) while it loads, and the
// broken-picture sign (a 48-pixel icon in the middle) when it cannot be drawn.
class PictureView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, broken };
    struct Source {
        std::optional<QByteArray> bytes{};
        std::optional<QString> path{};
        std::optional<QString> url{};
        QMap<QString, QString> headers{};
    };

    PictureView(Source source, ImageOptions options, QWidget* parent = nullptr);

    State state() const { return state_; }
    const QImage& picture() const { return picture_; }
    // The share of the download done, while it is known.
    std::optional<double> progress() const { return progress_; }

    QSize sizeHint() const override;

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void decodeIfNeeded();
    QCoro::Task<std::optional<QImage>> load(PictureBound bound);
    void setState(State state);
    void placeSpinner();

    Source source_;
    ImageOptions options_;
    State state_ = State::loading;
    QImage picture_;
    std::optional<double> progress_;
    BusySpinner* spinner_;
    std::optional<QByteArray> fetched_;  // the network picture, once downloaded
    QSize decodedFor_;
    bool decoding_ = false;
};

// The item of a picture loader: a spinner until the loader has answered (a failure counts as
// no answer), then the resolved item's picture view. It asks once in its life.
class KeptPicture : public QWidget {
    Q_OBJECT
public:
    KeptPicture(ViewableMedia item, ImageOptions options, QWidget* parent = nullptr);
    const std::optional<ViewableMedia>& resolved() const { return resolved_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ViewableMedia item_;
    ImageOptions options_;
    std::optional<ViewableMedia> resolved_;
    bool asked_ = false;
};

}  // namespace velto
