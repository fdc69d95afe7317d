#pragma once
// The countdown selfie of the chat: the front camera opens, "3", "2" and "1" each stand over the
// picture for a second, and the picture is taken by itself and handed back as a plain JPEG.
// Closing the page during the count releases the camera and takes nothing.
#include "toolkit_core/src/timers.h"

#include <QByteArray>
#include <QSize>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace velto {

class SelfieCountdownPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int countFrom = 3;

    explicit SelfieCountdownPage(QWidget* parent = nullptr);
    ~SelfieCountdownPage() override;

    // Opens the page over `context`; the picture's plain JPEG bytes, or none when it was left.
    static QCoro::Task<std::optional<QByteArray>> take(QWidget* context);

    // What the page shows now, for tests and the gallery.
    std::optional<int> cameraId() const { return cameraId_; }
    int count() const { return count_; }
    bool taking() const { return taking_; }
    const std::optional<QString>& error() const { return error_; }

    // "Send nothing": closes without a picture; not while a take is under way.
    void sendNothing();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> openCamera();
    void tick();
    void takePicture();
    void redraw();

    std::optional<int> cameraId_;
    QSize previewSize_;
    bool opened_ = false;
    bool framed_ = false;  // counted in the selfie frame's open cameras
    int count_ = countFrom;
    bool taking_ = false;
    std::optional<QString> error_;
    Timer ticker_;

    QToolButton* close_;
    QStackedLayout* body_;
    QWidget* spinner_;
    QLabel* errorLabel_;
    QWidget* live_ = nullptr;
    QLabel* countLabel_ = nullptr;
};

}  // namespace velto
