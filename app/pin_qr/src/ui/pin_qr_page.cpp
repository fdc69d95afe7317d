/*
 * Builds a page around one pin: the QR code of its invite link, the pin as text and a button that
 * shares the link. showPinQr() makes the link and pushes the page through the navigator. Without a
 * name, and with the session hooks set, the page also holds a scanner that reports to found(),
 * which filters codes and starts one join at a time. busy_, lastCode_ and lastAt_ carry that
 * filter's state from one scan to the next.
 */
#include "pin_qr/src/ui/pin_qr_page.h"

#include "account/src/services/velto_pins.h"
#include "media/src/camera_media_exception.h"
#include "media/src/platform_sharing.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace velto {

// The base class is initialised before the members, so it can still read name; after that name has
// been moved from, and the body must use name_.
PinQrPage::PinQrPage(QString pin, std::optional<QString> name, QUrl inviteLink, QWidget* parent)
    : PageFrame(name ? *name + QStringLiteral("'s QR code") : QStringLiteral("Your QR code"), parent),
      pin_(std::move(pin)), name_(std::move(name)), link_(std::move(inviteLink)) {
    setObjectName("pinQrPage");
    setReadableWidth(true);
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.m);

    auto* lead = new QLabel(name_ ? QStringLiteral("Let someone scan this to add ") + *name_ +
                                        QStringLiteral(" as a friend, or to get Velto One.")
                                  : QStringLiteral("Let someone scan this to add you as a friend, or to get Velto One."),
                            body());
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignHCenter);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(lead);
    column->addWidget(lead);

    // The smallest side is a starting value, replaced by resizeEvent() once the page has a size. A
    // margin of 16 on each side leaves 148 of the 180 for the modules.
    code_ = new QrCodeView(link_.toString(), kMinSide, 16, body());
    column->addWidget(code_, 0, Qt::AlignHCenter);

    auto* pinText = new QLabel(pin_, body());
    pinText->setObjectName("pinText");
    pinText->setAlignment(Qt::AlignHCenter);
    pinText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme.text.headlineSmall.withWeight(700).withColour(s.onSurface).applyTo(pinText);
    column->addWidget(pinText);

    auto* whose = new QLabel(name_ ? QStringLiteral("Their public pin.")
                                   : QStringLiteral("Your public pin. Your login number stays private."),
                             body());
    whose->setAlignment(Qt::AlignHCenter);
    whose->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(whose);
    column->addWidget(whose);

    auto* share = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Share invite link"), QStringLiteral("share"),
                                  body());
    connect(share, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("share invite"), [this]() -> QCoro::Task<> {
            // A CameraMediaException becomes a message on the page; other exceptions leave the
            // coroutine and go to the task that runs it.
            try {
                auto sharing = guarded(this, ShareSheet::open({}, shareText()));
                co_await sharing;
            } catch (const CameraMediaException& failure) {
                NotificationBar::show(this, failure.message());
            }
        });
    });
    column->addWidget(share);

    // Decided once, while the page is built: hooks filled later add no scanner to a page that is
    // already open.
    if (!name_ && hooks.joinScannedSession && hooks.sessionScanner) addSessionScanner();
    column->addStretch();
}

QString PinQrPage::shareText() const {
    const QString link = link_.toString();
    // For Sam with pin T4001 this reads "Add Sam on Velto One: their pin is T4001. " and then the
    // link.
    if (name_) return QStringLiteral("Add ") + *name_ + QStringLiteral(" on Velto One: their pin is ") + pin_ + ". " + link;
    return QStringLiteral("Be my friend on Velto One: my pin is ") + pin_ + QStringLiteral(". ") + link;
}

void PinQrPage::addSessionScanner() {
    const Theme& theme = Theme::of(this);
    auto* heading = new QWidget(body());
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, theme.metrics.spacing.m, 0, 0);
    row->addWidget(new VeltoIcon(QStringLiteral("qr_code"), 20, theme.scheme.primary, heading));
    auto* text = new QLabel(QStringLiteral("Scan their sharing session to join it"), heading);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(text);
    row->addWidget(text, 1);
    bodyLayout()->addWidget(heading);
    // The callback holds a bare this, so it must not be called after the page is gone.
    QWidget* scanner = hooks.sessionScanner([this](const QString& code) { found(code); }, body());
    scanner->setFixedHeight(220);
    bodyLayout()->addWidget(scanner);
}

void PinQrPage::found(const QString& code) {
    if (!hooks.joinScannedSession || busy_ || !hooks.sessionCodeTest || !hooks.sessionCodeTest(code)) return;
    const Timestamp now = Clock::nowUtc();
    // The wait runs from the last accepted scan, and dropped repeats do not extend it. A code
    // accepted at 0 s is dropped at 7.2 s and accepted again at 8.4 s; a different code need not
    // wait.
    if (lastCode_ == code && now < lastAt_.plusSeconds(kSameCodeWait.count())) return;
    // Set before the task starts: a join that finishes at once clears busy_ inside the call below,
    // and setting it afterwards would block later scans for good.
    busy_ = true;
    lastCode_ = code;
    lastAt_ = now;
    startOwnedTask(this, QStringLiteral("join session"), [this, code]() -> QCoro::Task<> {
        // The failure is kept as a value so that busy_ is cleared on either outcome before it is
        // thrown on. lastCode_ stays, so a code that failed still waits out its eight seconds
        // while another may try at once.
        auto joining = attempt([&] { return guarded(this, hooks.joinScannedSession(this, code)); });
        const std::exception_ptr failure = (co_await joining).failure();
        busy_ = false;
        if (failure) std::rethrow_exception(failure);
    });
}

int PinQrPage::codeSide(QSize room) {
    // A room of 420 by 760 gives 420 - 96 = 324; 250 by 700 gives 154, raised to 180.
    return std::clamp(std::min(room.width(), room.height()) - 96, kMinSide, kMaxSide);
}

void PinQrPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // Each direction takes the smaller of body and page, so a body that reaches beyond the page
    // does not enlarge the code.
    code_->setSide(codeSide(body()->size().boundedTo(size())));
}

QCoro::Task<> showPinQr(QWidget* context, QString pin, std::optional<QString> name) {
    Navigator* navigator = Navigator::of(context);
    // Outside a navigator there is nowhere to push, and the task completes without showing
    // anything.
    if (!navigator) co_return;
    const QUrl link = VeltoPins::instance().inviteLink(pin);
    auto route = PageRoute::of(
        [pin, name, link] {
            return RouteRegistry::wrap([pin, name, link](QWidget* parent) { return new PinQrPage(pin, name, link, parent); });
        },
        RouteSettings{QStringLiteral("pin qr"), {}});
    co_await navigator->push(std::move(route));
}

}  // namespace velto
