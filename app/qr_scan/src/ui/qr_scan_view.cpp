/*
 * Decides for each scan view whether it holds a camera scanner or a note that says why not. All
 * views share a list in order of creation and a counter; making or destroying one changes the
 * counter, which has every view look again. A view gets the camera when it is showing and is the
 * newest in the list. Navigator moves and hiding lead to the same redraw through a queued call,
 * while showing redraws at once.
 */
#include "qr_scan/src/ui/qr_scan_view.h"

#include "qr_scan/src/ui/camera_scanner.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

// The pointers are not owned: each view adds itself when made and takes itself out when destroyed.
// The last entry is the one that may use the camera.
std::vector<QrScanView*>& openViews() {
    static std::vector<QrScanView*> views;
    return views;
}

// Lays its one child in rounded 16 px corners.
class RoundedBox : public QWidget {
public:
    explicit RoundedBox(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void setChild(QWidget* child) {
        layout()->addWidget(child);
        clip();
    }

protected:
    // The mask is a fixed shape in the widget's coordinates, so it is cut anew for each size.
    void resizeEvent(QResizeEvent*) override { clip(); }

private:
    void clip() {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

}  // namespace

CameraNote::CameraNote(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName("cameraNote");
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cameraNote { background: %1; }").arg(s.surfaceContainerHighest.value_or(s.surface).name()));
    auto* layout = new QVBoxLayout(this);
    const int inset = theme.metrics.spacing.xl;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addStretch();
    layout->addWidget(new VeltoIcon(QStringLiteral("photo_camera"), 40, theme.mutedText(), this), 0,
                      Qt::AlignHCenter);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(label);
    layout->addWidget(label);
    layout->addStretch();
}

QrScanView::QrScanView(std::function<void(const QString&)> onFound, QWidget* parent)
    : QWidget(parent), onFound_(std::move(onFound)) {
    setObjectName("qrScanView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    openViews().push_back(this);
    // Connected before the counter moves, so this view gets its first redraw from its own
    // announcement. The counter's value has no meaning; it only has to differ.
    connect(&changes(), &Listenable::changed, this, &QrScanView::redrawSoon);
    changes().setValue(changes().value() + 1);
}

QrScanView::~QrScanView() {
    if (navigator_) navigator_->removeObserver(this);
    // Out of the list before the counter moves, so the others already find the new last entry;
    // disconnected too, so no redraw is queued for a view that is going.
    std::erase(openViews(), this);
    disconnect(&changes(), nullptr, this, nullptr);
    changes().setValue(changes().value() + 1);  // the scanner made before this one takes the camera
}

const std::vector<QrScanView*>& QrScanView::open() { return openViews(); }

ValueNotifier<int>& QrScanView::changes() {
    static ValueNotifier<int> counter(0);
    return counter;
}

// Visible is not enough, since a page under another route may still be visible. A view outside any
// navigator or route counts as showing whenever it is visible.
bool QrScanView::showing() const {
    if (!isVisible()) return false;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return true;
    Route* route = navigator->routeOf(this);
    return !route || route->isCurrent();
}

// The navigator may be missing or different once the view is placed in a window, so each redraw
// looks it up and moves the observer when it has changed.
void QrScanView::watchNavigator() {
    Navigator* navigator = Navigator::of(this);
    if (navigator == navigator_) return;
    if (navigator_) navigator_->removeObserver(this);
    navigator_ = navigator;
    if (navigator_) navigator_->addObserver(this);
}

void QrScanView::redraw() {
    watchNavigator();
    QString note;
    if (!showing()) note = kCameraOff;
    else if (openViews().back() != this) note = kCameraInUse;
    const bool wantsCamera = note.isEmpty();
    // Nothing is rebuilt when the outcome is the same; otherwise each navigator move would close
    // and reopen the camera.
    if (shown_ && wantsCamera == (scanner_ != nullptr) && note == note_) return;
    // Deleted at once and not later: the old scanner is a child of this box, and its destructor
    // closes its camera before a new one is made.
    delete shown_;
    scanner_ = nullptr;
    note_ = note;
    auto* box = new RoundedBox(this);
    if (wantsCamera) {
        // The scanner asks showing() again for each found text, so one decoded while another page
        // covers this view is not handed on.
        scanner_ = new CameraScanner(onFound_, [this] { return showing(); }, box);
        box->setChild(scanner_);
    } else {
        box->setChild(new CameraNote(note, box));
    }
    shown_ = box;
    layout()->addWidget(box);
}

void QrScanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

void QrScanView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    redrawSoon();
}

// Hiding and the navigator's moves come while widgets are being torn down: redraw after them.
void QrScanView::redrawSoon() {
    // Several moves in one turn of the event loop lead to a single redraw. The flag falls before
    // redraw() runs, so a change made during it can queue another.
    if (redrawDue_) return;
    redrawDue_ = true;
    // With this view as the context object, Qt drops the queued call if the view is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawDue_ = false;
            redraw();
        },
        Qt::QueuedConnection);
}

// Any move can change which route is current, so all four lead to the same check and their
// arguments are not needed.
void QrScanView::didPush(Route*, Route*) { redrawSoon(); }
void QrScanView::didPop(Route*, Route*, const std::optional<QVariant>&) { redrawSoon(); }
void QrScanView::didRemove(Route*, Route*) { redrawSoon(); }
void QrScanView::didReplace(Route*, Route*) { redrawSoon(); }

}  // namespace velto
