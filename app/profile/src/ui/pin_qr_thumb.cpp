/*
 * Draws the invite link as a QR code over a short hint and opens the pin's larger QR page when
 * pressed anywhere on it.
 */
#include "profile/src/ui/pin_qr_thumb.h"

#include "pin_qr/src/ui/pin_qr_page.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/kit_accessible.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

// The link is needed only to build the code view, while the pin and name are kept for open(). The
// press callback captures this before the members are set, which works because it runs only on a
// later press.
PinQrThumb::PinQrThumb(QString publicPin, std::optional<QString> name, const QString& inviteLink, QWidget* parent)
    : Pressable(parent, [this] { open(); }), pin_(std::move(publicPin)), name_(std::move(name)) {
    setAccessibleName(QStringLiteral("QR code. Click to enlarge"));
    KitAccessible::markButton(this);
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* layout = flushColumn(this, theme.metrics.spacing.xs);
    layout->addWidget(new QrCodeView(inviteLink, kSide, 8, this), 0, Qt::AlignHCenter);
    auto* hint = new QLabel(QStringLiteral("Click to enlarge"), this);
    hint->setAlignment(Qt::AlignHCenter);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(hint);
    layout->addWidget(hint);
}

void PinQrThumb::open() {
    startOwnedTask(this, QStringLiteral("pin qr"), [this] { return showPinQr(this, pin_, name_); });
}

}  // namespace velto
