/*
 * Shows a small code above a hint and, when pressed, opens a dialog with the same data drawn
 * larger. enlarge() derives the side from the screen and gives the dialog a builder for an
 * EnlargedCode. That widget closes itself through the navigator on a mouse release or one of three
 * keys.
 */
#include "pin_qr/src/ui/qr_thumb.h"

#include "pin_qr/src/ui/qr_code_view.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The enlarged code; any click closes its dialog.
class EnlargedCode : public QWidget {
public:
    EnlargedCode(const QString& data, int side, QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Enlarged QR code"));
        // Without a focus policy the widget would not take keyboard focus by click or Tab, and
        // keyPressEvent() depends on having it.
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QrCodeView(data, side, 16, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { Navigator::close(this); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
            Navigator::close(this);
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

QrThumb::QrThumb(const QString& data, int side, QWidget* parent) : Pressable(parent, [this] { enlarge(); }), data_(data) {
    setObjectName("qrThumb");
    setAccessibleName(kHint);
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* layout = flushColumn(this, theme.metrics.spacing.xs);
    layout->addWidget(new QrCodeView(data, side, 8, this), 0, Qt::AlignHCenter);
    auto* hint = new QLabel(kHint, this);
    hint->setAlignment(Qt::AlignHCenter);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(hint);
    layout->addWidget(hint);
}

int QrThumb::enlargedSide(QSize screen) {
    // 500 by 400 gives 320; 1920 by 1080 gives 864, cut to 520; 320 by 200 gives 160, raised to
    // 200.
    return std::clamp(int(0.8 * std::min(screen.width(), screen.height())), 200, 520);
}

void QrThumb::enlarge() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int side = enlargedSide(screen ? screen->availableSize() : QSize(400, 400));
    VeltoDialogParts parts;
    parts.content = [data = data_, side](QWidget* parent) { return new EnlargedCode(data, side, parent); };
    // The lambda captures nothing and takes its values as parameters: those are kept in the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    startTask(QStringLiteral("qr enlarge"), [](QWidget* context, VeltoDialogParts dialog) -> QCoro::Task<> {
        auto opening = veltoDialog(context, std::move(dialog));
        co_await opening;
    }(this, std::move(parts)));
}

}  // namespace velto
