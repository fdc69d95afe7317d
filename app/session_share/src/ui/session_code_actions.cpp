/*
 * Offers a session code as a short link through two buttons. Either click starts a task owned by
 * the widget, which awaits makeLink() and puts the link on the clipboard; a ShortLinkException
 * leads to a fallback message instead. The shared busy_ flag keeps the two from running at once.
 */
#include "session_share/src/ui/session_code_actions.h"

#include "session_share/src/models/short_link_exception.h"
#include "session_share/src/services/session_short_links.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text_size.h"
#include "ui/src/velto_icons.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velto {

// At a text scale of 1.3 the buttons already stand one above the other; at 1.2 they are side by
// side.
bool sessionCodeStacked(const QWidget* context) { return TextSize::scaleOf(context) >= 1.3; }

SessionCodeButton::SessionCodeButton(Kind kind, const QString& label, const QString& icon, QWidget* parent)
    : QPushButton(parent), kind_(kind) {
    // The visible text sits in a child label and the button's own text stays empty, so assistive
    // tools need the name set here.
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const Theme& theme = Theme::of(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.padding.button);
    row->setSpacing(theme.metrics.spacing.s);
    row->addStretch();
    icon_ = new VeltoIcon(icon, SessionCodeActions::spinnerSize, theme.scheme.primary, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    // Has the size of the icon it replaces, so the label does not move when the button turns busy.
    spinner_ = new BusySpinner(SessionCodeActions::spinnerSize, 2, theme.scheme.primary, this);
    spinner_->hide();
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    label_ = new QLabel(label, this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    // Lets clicks on the text reach the button beneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    row->addStretch();
    restyle();
}

void SessionCodeButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    icon_->setVisible(!busy);
    spinner_->setVisible(busy);
}

// The hint comes from the layout, because QPushButton would measure its own empty text.
QSize SessionCodeButton::sizeHint() const {
    const Theme& theme = Theme::of(this);
    QSize hint = layout()->sizeHint();
    return {hint.width(), std::max(hint.height(), theme.metrics.height.button)};
}

// Two button heights is narrow enough for the pair to shrink in a tight row; the label then wraps
// and heightForWidth() gives the extra height.
QSize SessionCodeButton::minimumSizeHint() const {
    const Theme& theme = Theme::of(this);
    return {theme.metrics.height.button * 2, theme.metrics.height.button};
}

int SessionCodeButton::heightForWidth(int width) const {
    return std::max(layout()->totalHeightForWidth(width), Theme::of(this).metrics.height.button);
}

void SessionCodeButton::restyle() {
    const Theme& theme = Theme::of(this);
    const QColor ink = !isEnabled() ? theme.mutedText()
                       : kind_ == Kind::tonal ? theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface)
                                               : theme.scheme.primary;
    // The font must be applied before the height is measured: with a line spacing of 20 the label
    // may grow to 40.
    theme.text.labelLarge.withColour(ink).applyTo(label_);
    // At most two lines of the label.
    label_->setMaximumHeight(2 * label_->fontMetrics().lineSpacing());
    icon_->setColour(ink);
    update();
}

void SessionCodeButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The ink depends on the enabled state, so it is worked out again each time that flips.
    if (event->type() == QEvent::EnabledChange) restyle();
}

// The base class is not called, so the frame, fill and focus ring all have to be drawn here; icon,
// spinner and label are child widgets and paint themselves.
void SessionCodeButton::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so a line one pixel wide falls on whole pixels and is not cut off
    // at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Limited to half the height, which gives at most fully round ends.
    const double radius = std::min(box.height() / 2, theme.metrics.radius.button);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (kind_ == Kind::tonal) {
        QColor fill = theme.scheme.secondaryContainer.value_or(theme.scheme.surface);
        if (!isEnabled()) fill.setAlphaF(0.5);
        painter.fillPath(path, fill);
    } else {
        QColor line = theme.scheme.outline;
        if (!isEnabled()) line.setAlphaF(0.5);
        painter.setPen(QPen(line, 1));
        painter.drawPath(path);
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 2));
        painter.drawPath(path);
    }
}

SessionCodeActions::SessionCodeActions(QString code, SessionShortLinks* links, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), links_(links ? links : &SessionShortLinks::instance()) {
    setObjectName(QStringLiteral("sessionCodeActions"));
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    copy_ = new SessionCodeButton(SessionCodeButton::Kind::outlined, QStringLiteral("Copy link"),
                                  QStringLiteral("content_copy"), this);
    share_ = new SessionCodeButton(SessionCodeButton::Kind::tonal, QStringLiteral("Share"), QStringLiteral("share"), this);
    layout->addWidget(copy_, 1);
    layout->addWidget(share_, 1);
    connect(copy_, &QPushButton::clicked, this, [this] {
        // busy_ is tested as well as the buttons being disabled, so a second link is not requested
        // while one is being made.
        if (!busy_) startOwnedTask(this, QStringLiteral("session link"), [this] { return copyLink(); });
    });
    connect(share_, &QPushButton::clicked, this, [this] {
        if (!busy_) startOwnedTask(this, QStringLiteral("session link"), [this] { return shareLink(); });
    });
    lay();
}

void SessionCodeActions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out again at every show, since the text scale may have changed after construction.
    lay();
}

void SessionCodeActions::lay() {
    // The cast relies on the constructor having installed a QBoxLayout.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    stacked_ = sessionCodeStacked(this);
    layout->setSpacing(Theme::of(this).metrics.spacing.s);
    layout->setDirection(stacked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void SessionCodeActions::setBusy(bool busy) {
    busy_ = busy;
    copy_->setEnabled(!busy);
    share_->setEnabled(!busy);
    // The spinner appears on the share button whichever of the two was clicked.
    share_->setBusy(busy);
}

QCoro::Task<QString> SessionCodeActions::makeLink() {
    setBusy(true);
    // The failure is caught as a value so that the buttons are released on both outcomes. It is
    // rethrown afterwards with its type kept, which the callers need to recognise a
    // ShortLinkException.
    auto making = attempt([&] { return guarded(this, links_->create(code_)); });
    const Attempt<QString> link = co_await making;
    setBusy(false);
    if (!link) std::rethrow_exception(link.failure());
    co_return *link;
}

QCoro::Task<> SessionCodeActions::copyLink() {
    try {
        auto making = makeLink();
        const QString link = co_await making;
        QGuiApplication::clipboard()->setText(link);
        NotificationBar::show(this, QStringLiteral("Session link copied: ") + link);
    } catch (const ShortLinkException& refused) {
        // Without a link the bare code goes to the clipboard, so the member still has something to
        // paste. Other exceptions pass through to the task.
        QGuiApplication::clipboard()->setText(code_);
        NotificationBar::show(this, refused.sentence() + QStringLiteral(" The session code was copied instead."));
    }
}

QCoro::Task<> SessionCodeActions::shareLink() {
    try {
        auto making = makeLink();
        const QString link = co_await making;
        QGuiApplication::clipboard()->setText(link);
        NotificationBar::show(this, QStringLiteral("Link copied: ") + link);
    } catch (const ShortLinkException& refused) {
        // Unlike copyLink(), a refusal here leaves the clipboard as it was.
        NotificationBar::show(this, refused.sentence() + QStringLiteral(" The QR code still works."));
    }
}

}  // namespace velto
