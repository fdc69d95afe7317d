#pragma once
// The camera part of a QR scanner: opens the front camera (else the first), takes a still every
// 1,200 ms while the app is shown and hands what it decodes on. It closes the camera when the
// app is hidden and opens it again when the app comes back, unless opening failed: that error
// stays until the scanner is made anew.
#include "toolkit_core/src/timers.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QStackedLayout;

namespace velto {

inline constexpr std::chrono::milliseconds kQrPictureEvery{1200};

class CameraScanner : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoCamera = QStringLiteral("No camera was found on this computer.");
    static inline const QString kCouldNotOpen = QStringLiteral("The camera could not open: ");

    // `shown` says whether a found text may be handed on now.
    CameraScanner(std::function<void(const QString&)> onFound, std::function<bool()> shown, QWidget* parent = nullptr);
    ~CameraScanner() override;

    const std::optional<QString>& error() const { return error_; }
    bool cameraOpen() const { return cameraId_.has_value(); }

private:
    void open();
    void close();
    void read();
    void show(QWidget* part);
    void showError(const QString& text);

    std::function<void(const QString&)> onFound_;
    std::function<bool()> shown_;
    std::optional<int> cameraId_;  // the camera port's id while the camera is open
    std::optional<QString> error_;
    Timer timer_;
    bool reading_ = false;
    bool opening_ = false;
    bool hidden_ = false;
    quint64 lifecycleListener_ = 0;
    QStackedLayout* stack_;
    QWidget* part_ = nullptr;
};

}  // namespace velto
