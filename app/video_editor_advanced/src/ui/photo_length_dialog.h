#pragma once
// The question asked when photos join a project with a video or a sound: how long each photo
// shows, as a length from 0.2 to 14400 seconds or until the end of what is there.
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QRadioButton;

namespace velto {

class TextController;
class TextField;

namespace photoLength {
inline constexpr double shortest = 0.2;
inline constexpr double longest = 14400;
inline constexpr double untilTheEnd = -1;
// The field's length when it reads as one in range: trimmed, commas taken as points.
std::optional<double> valid(const QString& text);
}  // namespace photoLength

class PhotoLengthDialog : public QWidget {
    Q_OBJECT
public:
    // `words` names what the photos can fill: "the video" or "the sound".
    PhotoLengthDialog(int count, const QString& words, QWidget* parent = nullptr);

    TextField* lengthField() const { return field_; }
    QPushButton* nextButton() const { return next_; }
    QRadioButton* untilTheEndChoice() const { return untilEnd_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void next();

    TextController* text_;
    TextField* field_ = nullptr;
    QRadioButton* forLength_ = nullptr;
    QRadioButton* untilEnd_ = nullptr;
    QPushButton* next_ = nullptr;
};

// The length in seconds, -1 for until the end, or none when cancelled or dismissed.
QCoro::Task<std::optional<double>> askPhotoLength(const QWidget* context, int count, QString words);

}  // namespace velto
