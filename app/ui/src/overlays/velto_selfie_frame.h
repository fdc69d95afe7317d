#pragma once
// The selfie frame: while a camera looks at the member, the page is pushed inside a coloured
// frame with rounded corners, a black strip runs across the top, a glowing lens stands over the
// front camera (or the top middle when the display reports none), and "Velto" and "Rorid" stand
// on either side of it. Camera pages, the QR scanner, the conversation and the call page wrap
// themselves in it; pages that do not say whether their camera shows follow the count of open
// cameras. While any frame is on, the system status bar is asked to hide.
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/overlays/overlay_colours.h"
#include "ui/src/overlays/selfie_plan.h"
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

class ElectricHole;

// The process-wide hold on the status bar: it hides while any frame holds it. The platform's
// system interface is told after the next frame, and only of the newest request.
class SelfieStatusBar {
public:
    struct Hooks {
        // Sets the system interface mode (hidden: only the navigation bar); empty on the desktop.
        std::function<void(bool hidden)> setHidden;
        VELTO_HOOK_FIELDS(setHidden)
    };
    static inline Hooks hooks;

    static int held();
    static bool hidden();
    // A frame's hold: counted once per on, given back when off.
    class Hold {
    public:
        ~Hold() { apply(false); }
        void apply(bool on);

    private:
        bool counted_ = false;
    };

private:
    static void ask(bool hidden);
};

class VeltoSelfieFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb defaultColour = overlayColours::selfieLight;

    // The count of open cameras; never below 0.
    static ValueNotifier<int>& camerasOn();
    static void cameraOpened();
    static void cameraClosed();

    // Without `frameOn` the frame is on while a camera is open.
    explicit VeltoSelfieFrame(QWidget* page, std::optional<bool> frameOn = std::nullopt,
                              std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);
    ~VeltoSelfieFrame() override;

    bool isOn() const;
    // A page whose camera comes and goes switches its frame as it does (none: follow the count).
    void setFrameOn(std::optional<bool> frameOn);
    // The plan the frame paints now; none while it is off.
    const std::optional<SelfiePlan>& plan() const { return plan_; }
    // The platform's display features; none on the desktop.
    void setDisplayFeatures(std::vector<DisplayFeature> features);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QWidget* page_;
    std::optional<bool> frameOn_;
    QColor colour_;
    std::vector<DisplayFeature> features_;
    std::optional<SelfiePlan> plan_;
    QWidget* room_;
    QWidget* painter_;
    ElectricHole* hole_;
    SelfieStatusBar::Hold hold_;
};

}  // namespace velto
