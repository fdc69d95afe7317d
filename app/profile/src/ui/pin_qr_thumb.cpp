#include "profile/src/ui/pin_qr_thumb.h"

#include "pin_qr/src/pin_qr_page.h"
#include "pin_qr/src/qr_code_view.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/kit_accessible.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

PinQrThumb::PinQrThumb(QString publicPin, std::optional<QString> name, const QString& inviteLink, QWidget* parent)
    : QWidget(parent), pin_(std::move(publicPin)), name_(std::move(name)) {
    setAccessibleName(QStringLiteral("QR code. Click to enlarge"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    KitAccessible::markButton(this);
    const Theme& theme = Theme::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QrCodeView(inviteLink, kSide, 8, this), 0, Qt::AlignHCenter);
    auto* hint = new QLabel(QStringLiteral("Click to enlarge"), this);
    hint->setAlignment(Qt::AlignHCenter);
    theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(hint);
    layout->addWidget(hint);
}

void PinQrThumb::open() {
    startOwnedTask(this, QStringLiteral("pin qr"), [this] { return showPinQr(this, pin_, name_); });
}

void PinQrThumb::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void PinQrThumb::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto
