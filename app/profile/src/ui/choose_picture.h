#pragma once
// Choosing a picture for a person or a group: a photo, an emoji on a colour, one of the past
// pictures, or none. The caller decides where the bytes go. The emoji sheet shows a preview, the
// eight backgrounds, the offered emoji and a field that takes any typed emoji.
#include "profile/src/emoji_picture.h"

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace velto {

class TextController;
class TextField;

struct PictureChoice {
    // Each row is offered only when its function is given.
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> photoPicker;
    std::function<QCoro::Task<>(QWidget* context)> past;
    std::function<QCoro::Task<>()> remove;
    QString title = QStringLiteral("Change picture");
};

// The picture's bytes, or none (nothing chosen, the past pictures visited, or the picture removed).
QCoro::Task<std::optional<QByteArray>> choosePicture(QWidget* context, PictureChoice choice);
// PNG bytes of the chosen emoji on its background, or none when the sheet was closed.
QCoro::Task<std::optional<QByteArray>> pickEmojiPicture(const QWidget* context);

class EmojiPicturePicker : public QWidget {
    Q_OBJECT
public:
    explicit EmojiPicturePicker(QWidget* parent = nullptr);

    const QString& emoji() const { return emoji_; }
    int background() const { return background_; }  // from 0
    void chooseEmoji(const QString& emoji);
    void chooseBackground(int index);
    // Takes the first whole character of the typed text; blank text changes nothing.
    void takeTyped();
    TextField* field() const { return field_; }

    // What "Use it" closes the sheet with, and reading it back.
    QVariant result() const;
    static std::optional<std::pair<QString, int>> fromResult(const QVariant& value);

private:
    QWidget* preview();
    QWidget* backgrounds();
    QWidget* grid();
    QWidget* typedRow();
    void redraw();

    QString emoji_;
    int background_ = 0;
    QWidget* preview_ = nullptr;
    std::vector<QPushButton*> backgroundButtons_;
    std::vector<QPushButton*> emojiButtons_;
    TextController* typed_ = nullptr;
    TextField* field_ = nullptr;
};

}  // namespace velto
