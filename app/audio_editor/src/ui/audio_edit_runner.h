#pragma once
// The audio editor's one action at a time: the busy row with its Cancel shows while an action
// runs, the action's failure (or the cancel) becomes the page's error text, and a page asked to
// close during an action closes once the action has ended.
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QWidget;

namespace velto {

class AudioEditPage;
class FFmpegCancel;
struct Theme;

// A failure's words for the error line: the media's and the WAV reader's own, else the friendly ones.
QString soundFailureText(std::exception_ptr error);

class AudioEditRunner {
public:
    explicit AudioEditRunner(AudioEditPage& page);
    ~AudioEditRunner();

    // The busy row (a bar, the action's label and Cancel) and the error line, for the page's column.
    QWidget* buildBusyRow(const Theme& theme, QWidget* parent);
    QLabel* buildErrorLine(const Theme& theme, QWidget* parent);

    bool busy() const { return busy_.has_value(); }
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error) { error_ = std::move(error); }
    // Nothing starts while another action runs or before the sound shows.
    void run(const QString& label, std::function<QCoro::Task<>()> action);
    // What Cancel stops: the FFmpeg runs of the action under way, and no other run of the app.
    FFmpegCancel* cancelToken() const { return cancel_.get(); }
    void cancel();
    // The page closes with `answer` when the action under way ends.
    void closeAfter(QString answer) { closeWith_ = std::move(answer); }
    void redraw();

private:
    AudioEditPage& page_;
    std::optional<QString> busy_;
    std::optional<QString> error_;
    bool cancelling_ = false;
    std::shared_ptr<FFmpegCancel> cancel_;
    std::optional<QString> closeWith_;

    QWidget* busyRow_ = nullptr;
    QLabel* busyLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* errorLine_ = nullptr;
};

}  // namespace velto
