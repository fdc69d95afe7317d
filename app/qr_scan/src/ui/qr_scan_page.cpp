/*
 * Puts a scan view and a hint into a full page and pushes that page as a route. Each decoded text
 * goes through the caller's accept function; the first one it takes closes the page and becomes
 * the route's result, which scanQrCode() hands to its waiting caller.
 */
#include "qr_scan/src/ui/qr_scan_page.h"

#include "qr_scan/src/ui/qr_scan_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

QrScanPage::QrScanPage(const QString& title, const QString& hint, Accept accept, QWidget* parent)
    : PageFrame(title, parent), accept_(std::move(accept)) {
    setObjectName("qrScanPage");
    auto* area = new QWidget(body());
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QrScanView([this](const QString& text) { found(text); }, area), 0, 0);
    // The hint lies over the scanner's bottom edge.
    auto* note = new QLabel(hint, area);
    note->setObjectName("qrScanHint");
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    const Theme& theme = Theme::of(area);
    // The colour is split into its channels because QColor::name() would leave out the alpha, and
    // the scanner has to show through.
    const QColor shade = FixedRoles::scrim;
    note->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: %6px; padding: %7px; }")
                            .arg(FixedRoles::media.ink.name())
                            .arg(shade.red())
                            .arg(shade.green())
                            .arg(shade.blue())
                            .arg(shade.alpha())
                            .arg(theme.metrics.radius.medium)
                            .arg(theme.metrics.spacing.s + theme.metrics.spacing.xxs));
    auto* hintRow = new QVBoxLayout();
    hintRow->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, theme.metrics.spacing.xl);
    // The stretch pushes the hint down to the bottom, while the grid cell it shares with the
    // scanner keeps its full size.
    hintRow->addStretch();
    hintRow->addWidget(note);
    grid->addLayout(hintRow, 0, 0);
    bodyLayout()->addWidget(area, 1);
    area->setMinimumHeight(240);
}

// A text that accept turns down leaves the page scanning, so the same code may be offered again
// with the next still.
void QrScanPage::found(const QString& text) {
    if (done_ || !isVisible()) return;
    const std::optional<QString> accepted = accept_(text);
    if (!accepted) return;
    // Set before closing, so a later text cannot close the page a second time with another result.
    done_ = true;
    Navigator::close(this, QVariant(*accepted));
}

QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context, QrScanPage::Accept accept) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator no page can be shown, and the caller gets the same answer as when the
    // member leaves.
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of(
        [accept] {
            auto* page = new QrScanPage(QStringLiteral("Scan the new device"),
                                        QStringLiteral("The code on the new device, under Approve this device"), accept);
            // The frame wraps the whole page, so the route's widget is the frame and the page sits
            // inside it.
            return new VeltoSelfieFrame(page);
        },
        RouteSettings{QStringLiteral("scan qr code"), {}});
    const std::optional<QString> text = co_await navigator->push<QString>(std::move(route));
    co_return text;
}

}  // namespace velto
