#pragma once
// The small square of one picture or video wherever post media are listed small (the composer's
// picked files and kept media, a post's media in the feed). A local video reads one frame and
// its length once, when first shown; a covered thumbnail shows only a plain tile and reads
// nothing.
#include "media/src/viewable_media.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MediaThumb : public QWidget {
    Q_OBJECT
public:
    MediaThumb(ViewableMedia media, double size, bool covered = false, QWidget* parent = nullptr);

    const ViewableMedia& media() const { return media_; }
    bool hasFrame() const { return !frame_.isNull(); }
    const std::optional<QString>& length() const { return length_; }
    // Whether the video's frame and length were asked for.
    bool readStarted() const { return readStarted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readVideo();

    ViewableMedia media_;
    int size_;
    bool covered_;
    bool readStarted_ = false;
    QImage frame_;
    std::optional<QString> length_;
};

// The video's length as minutes, ":" and two-digit seconds (75:02, 0:07); none for a video of
// no length or one that cannot be read.
QCoro::Task<std::optional<QString>> videoLengthOf(QString path);
QString videoLengthWords(qint64 milliseconds);

}  // namespace velto
