/*
 * Reads the route facts of one member through CallScreens::hooks and turns them into icon, words,
 * colour and visibility. All of that happens in refresh(), which runs at construction, when the
 * route hook reports a change and when the owner calls it. Painting only uses the colour refresh()
 * left behind.
 */
#include "chat_advanced/src/calls/ui/call_route_line.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace velto {

// A known route wins over a running check: facts with a direct route and `checking` set still give
// the direct words.
std::optional<CallRouteWords> callRouteWords(const CallRouteFacts& facts) {
    if (facts.route == CallRoute::direct) return CallRouteWords{QStringLiteral("swap_horiz"), QStringLiteral("Direct connection")};
    if (facts.route == CallRoute::server)
        return CallRouteWords{QStringLiteral("cloud"),
                              QStringLiteral("No direct route last time: trying directly and through the server")};
    if (facts.checking) return CallRouteWords{QStringLiteral("sync"), QStringLiteral("Checking how to connect…")};
    return std::nullopt;
}

CallRouteLine::CallRouteLine(qint64 userId, bool onDark, bool pill, QWidget* parent)
    : QWidget(parent), userId_(userId), onDark_(onDark), pill_(pill) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    // Only a pill has side and top insets; the plain row keeps just the space below it.
    const int inset = pill ? theme.metrics.spacing.m : 0;
    row->setContentsMargins(inset, pill ? theme.metrics.spacing.xs : 0, inset,
                            theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.xs);
    row->addStretch();
    // Has no name and no visible colour until refresh() sets both, so refresh() may run only after
    // icon and label exist.
    icon_ = new VeltoIcon(QString(), 16, Qt::transparent, this);
    row->addWidget(icon_);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    row->addWidget(text_);
    row->addStretch();
    refresh();
    // A check that ends while the row shows (the call question waits on the member) changes it.
    if (CallScreens::hooks.onRouteChange) CallScreens::hooks.onRouteChange(this, [this] { refresh(); });
}

// isHidden() asks for the row's own flag, so the words are also returned while the window around
// it is not on screen yet.
QString CallRouteLine::words() const { return isHidden() ? QString() : text_->text(); }

void CallRouteLine::refresh() {
    const CallRouteFacts facts = CallScreens::hooks.routeOf ? CallScreens::hooks.routeOf(userId_) : CallRouteFacts{};
    const std::optional<CallRouteWords> words = callRouteWords(facts);
    // This shows the row as well as hiding it, so an owner that wants it hidden must not refresh
    // afterwards; CallScreen hides it first and refreshes only outside the connected phase.
    setVisible(words.has_value());
    if (!words) return;
    const Theme& theme = Theme::of(this);
    if (facts.route == CallRoute::direct)
        colour_ = QColor::fromRgba(onDark_ ? callColours::routeDirectOnDark : callColours::routeDirect);
    else if (facts.route == CallRoute::server)
        colour_ = FixedRoles::status.fair;
    else
        colour_ = onDark_ ? QColor::fromRgba(callColours::dimInk) : theme.mutedText();
    icon_->setName(words->icon);
    icon_->setColour(colour_);
    text_->setText(words->words);
    theme.text.bodyMedium.withSize(13).withColour(colour_).applyTo(text_);
    update();
}

void CallRouteLine::paintEvent(QPaintEvent*) {
    if (!pill_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour_;
    // The pill is the text colour at 12 percent opacity, so it follows the route without colours
    // of its own.
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height makes the ends half circles.
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

}  // namespace velto
