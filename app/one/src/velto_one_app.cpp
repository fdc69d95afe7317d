#include "one/src/velto_one_app.h"

#include "account/src/ui/velto_account_gate.h"
#include "chat_advanced/src/calls/ui/call_float.h"
#include "device_approval/src/approval_keys.h"
#include "device_approval/src/ui/device_approval_gate.h"
#include "media/src/ui/web_drop_layer.h"
#include "one/src/early_reads.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/shell_pages.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/kit_controls_style.h"
#include "ui/src/nav_history.h"
#include "ui/src/scroll_behavior.h"
#include "ui/src/text/velto_hold_loupe.h"
#include "ui/src/text_size.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace velto {

namespace {

// Qt's own widgets (scroll bars, fields, menus) in the theme's colours.
QPalette paletteOf(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainerLowest.value_or(s.surface));
    p.setColor(QPalette::AlternateBase, s.surfaceContainerLow.value_or(s.surface));
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, s.surfaceContainerLow.value_or(s.surface));
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface.value_or(s.onSurface));
    p.setColor(QPalette::ToolTipText, s.onInverseSurface.value_or(s.surface));
    p.setColor(QPalette::PlaceholderText, theme.mutedText());
    return p;
}

}  // namespace

void VeltoOneApp::installThemes() {
    // Qt 6.4 tells no colour scheme of its own; the system palette's window shade does.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    Theme::setDarkMode(dark);
    QApplication::setPalette(paletteOf(Theme::app()));
    KitControlsStyle::install();
    installPlainToolTips();
}

VeltoOneApp::VeltoOneApp(VeltoAccount& account, QWidget* parent) : QWidget(parent), navigator_(new Navigator(this)) {
    setObjectName("veltoRootScreen");
    // The root navigator, with the history that Back and Forward walk across places.
    NavHistory::instance().attachNavigator(navigator_);
    AppScrollBehavior::install();
    KitAccessible::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Touch and hold anywhere shows the magnifier.
    layout->addWidget(new VeltoHoldLoupe(navigator_, 500, this));
    // Every page sits in the text size and the drop layer, under the floating call window; all
    // but the full-screen ones have the home's bar under them and, once signed in, the pinned
    // chips and the recovery asks.
    navigator_->setPageWrapper([](const PageRoute& route, PageRoute::PageMaker page) {
        return TextSize::apply([page = std::move(page), fullScreen = route.isFullScreen()](QWidget* parent) -> QWidget* {
            if (fullScreen) return new WebDropLayer(CallFloat::wrap(page(parent), parent), parent);
            QWidget* barred = ZavevidBottomBar::wrap([page](QWidget* column) { return new SignedInLayer(page, column); }, parent);
            return new WebDropLayer(CallFloat::wrap(barred, parent), parent);
        });
    });

    VeltoAccountGate::Content gate{
        // The home screen waits behind the device approval gate until this device holds the keys.
        .signedIn =
            [](QWidget* parent) {
                return new DeviceApprovalGate(
                    ApprovalKeys::instance(),
                    [](QWidget* gate) { return RouteRegistry::make(shellPages::home, {}, gate); }, parent);
            },
        .title = VeltoOne::hooks.appName,
        .icon = QStringLiteral("groups"),
        .line = QStringLiteral("Sign up or log in to chat with friends."),
    };
    navigator_->open(PageRoute::of(
        [&account, gate] {
            return RouteRegistry::wrap([&account, gate](QWidget* parent) { return new VeltoAccountGate(account, gate, parent); });
        },
        RouteSettings{QStringLiteral("account gate"), {}}));
}

VeltoOneApp::~VeltoOneApp() { finishEarlyReads(); }

}  // namespace velto
