#pragma once
// The one camera QR scanner that pages embed. Only one scanner uses the camera at a time: the
// one made last that is still open, and only while its page is the navigator's current page.
// The holder takes a still picture every 1,200 ms, decodes it off the UI loop and hands each
// text it finds to onFound; the others show a note where the preview would be.
#include "toolkit/src/navigator_observer.h"
#include "toolkit_core/src/listenable.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace velto {

class CameraScanner;
class Navigator;

class QrScanView : public QWidget, private NavigatorObserver {
    Q_OBJECT
public:
    static inline const QString kCameraOff = QStringLiteral("The camera is off.");
    static inline const QString kCameraInUse = QStringLiteral("Camera in use by the scanner above.");

    explicit QrScanView(std::function<void(const QString& text)> onFound, QWidget* parent = nullptr);
    ~QrScanView() override;

    // The open scanners in the order they were made, and a count raised whenever one comes or goes.
    static const std::vector<QrScanView*>& open();
    static ValueNotifier<int>& changes();

    // Whether this view holds the camera now.
    bool holdsCamera() const { return scanner_ != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void didPush(Route* route, Route* previous) override;
    void didPop(Route* route, Route* previous, const std::optional<QVariant>& result) override;
    void didRemove(Route* route, Route* previous) override;
    void didReplace(Route* newRoute, Route* oldRoute) override;
    bool showing() const;
    void redraw();
    void redrawSoon();
    void watchNavigator();

    std::function<void(const QString&)> onFound_;
    QPointer<Navigator> navigator_;
    QWidget* shown_ = nullptr;
    CameraScanner* scanner_ = nullptr;
    QString note_;
    bool redrawDue_ = false;
};

// A box in the page's colours with a no-camera mark and a short text, in place of the preview.
class CameraNote : public QWidget {
    Q_OBJECT
public:
    CameraNote(const QString& text, QWidget* parent = nullptr);
};

}  // namespace velto
