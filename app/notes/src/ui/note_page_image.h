#pragma once
// One page picture of a document, loaded once per reference through the note files (which may
// fetch it from the service). While it loads the box shows a spinner; a picture that is not
// here shows a cloud. Without a height the picture takes the full width at its proportions;
// with one it fills a box of that height, cropped.
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class NoteFiles;

class NotePageImage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, missing, shown };
    static constexpr int defaultHeight = 240;
    static const QString missingText;  // "This page is not on this device yet"

    NotePageImage(QString reference, NoteFiles& files, std::optional<int> height = std::nullopt,
                  QWidget* parent = nullptr);
    // Loads only when the reference differs; the last picture stays until the new one is in.
    void setReference(const QString& reference);
    State state() const { return state_; }
    const QImage& picture() const { return picture_; }

    bool hasHeightForWidth() const override { return !height_ && state_ == State::shown; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    QCoro::Task<> load(QString reference);
    void setState(State state);

    NoteFiles& files_;
    QString reference_;
    std::optional<int> height_;
    State state_ = State::loading;
    QImage picture_;
    int loads_ = 0;
};

}  // namespace velto
