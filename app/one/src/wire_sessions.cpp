// The session holder's slots: its notices and questions on the root page, and the session-code
// test, the scanner and the scanned-session join of the PIN page and the add-a-friend flow.
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "qr_scan/src/ui/qr_scan_view.h"
#include "session_share/src/services/session_input.h"
#include "session_share/src/services/velto_sessions.h"
#include "toolkit/src/navigator.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QPointer>

namespace velto {

namespace {

const QString qrIcon = QStringLiteral("qr_code");

// The returned bool tells the caller whether the notice was put up. Without an action,
// `options.action` stays unset and the bar shows the text alone.
bool showBanner(const QString& text, std::optional<VeltoSessions::BannerAction> action) {
    Navigator* root = Navigator::root();
    if (!root) return false;
    BannerOptions options;
    // The holder and the bar each have their own action type, so the label and the function are
    // carried over one by one.
    if (action) options.action = BannerAction{action->label, action->run};
    NotificationBar::show(root, text, options);
    return true;
}

// The question is taken by value, so its texts live in the coroutine's frame while the dialog
// waits for an answer.
QCoro::Task<bool> confirm(VeltoSessions::Question question) {
    Navigator* root = Navigator::root();
    // With no root page to ask on, the answer is no.
    if (!root) co_return false;
    auto asking = veltoConfirm(root, question.title,
                               {.words = question.words,
                                .icon = qrIcon,
                                .cancelLabel = question.cancelLabel,
                                .confirmLabel = question.confirmLabel});
    co_return co_await asking;
}

// Only whether the text parses matters here; the parsed value is dropped. The PIN page and
// `VeltoOne` share this test, so both accept the same codes.
bool isSessionCode(const QString& text) { return parseSessionInput(text).has_value(); }

// The PIN page read a session code: join it, when the member says so, in place of that page.
QCoro::Task<> joinScannedSession(QWidget* context, QString code) {
    // The page can be destroyed while the dialog is open. The QPointer then turns null, which the
    // check after the wait relies on.
    QPointer<QWidget> page(context);
    auto asking = veltoConfirm(context, QStringLiteral("Join their sharing session?"),
                               {.words = QStringLiteral("You scanned a sharing session. Join it to see the contacts "
                                                        "you have ve vudari."),
                                .icon = qrIcon,
                                .confirmLabel = QStringLiteral("Join")});
    const bool join = co_await asking;
    if (!join || !page) co_return;
    // Chosen before the pop, because afterwards the page that stands in for a missing root
    // navigator may be gone.
    QPointer<QWidget> root = Navigator::root() ? Navigator::root() : page.data();
    if (Navigator* navigator = Navigator::of(page)) navigator->maybePop();
    // `root` is only tested, not passed on: if the widget chosen above was destroyed by the pop,
    // no join follows. `joinFrom` is a slot too, so it is tested before the call.
    if (root && VeltoSessions::hooks.joinFrom) VeltoSessions::hooks.joinFrom(code);
}

}  // namespace

SubsystemWiring sessionsWiring() {
    using wiring::set;
    return {QStringLiteral("session holder"),
            {
                set(VELTO_SLOT(VeltoSessions::hooks.showBanner),
                    showBanner),
                set(VELTO_SLOT(VeltoSessions::hooks.confirm),
                    confirm),
                set(VELTO_SLOT(PinQrPage::hooks.sessionCodeTest), isSessionCode),
                set(VELTO_SLOT(PinQrPage::hooks.joinScannedSession),
                    joinScannedSession),
                set(VELTO_SLOT(VeltoOne::hooks.isSessionCode), isSessionCode),
                set(VELTO_SLOT(PinQrPage::hooks.sessionScanner),
                    [](std::function<void(const QString&)> onFound, QWidget* parent) -> QWidget* {
                        return new QrScanView(std::move(onFound), parent);
                    }),
            }};
}

}  // namespace velto
