/*
 * Turns a chat text that holds a session code into a card with the leftover words as a selectable
 * label and a panel that joins the session. forText finds the code and cuts it out of the text,
 * the constructor decodes it for the host's name, and a click starts the join task on the page
 * around the card. JoinPanel is a push button that paints itself and takes its size from the
 * labels laid out inside it.
 */
#include "session_share/src/ui/session_invite_card.h"

#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_invites.h"
#include "session_share/src/ui/session_flows.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

// The tappable panel: one button in the primary container's colour.
class JoinPanel : public QPushButton {
public:
    JoinPanel(const QString& hostLine, QWidget* parent) : QPushButton(parent) {
        const Theme& theme = Theme::of(parent);
        // Ink and fill each have a fallback for a scheme without container colours: onSurface
        // here, surface in paintEvent, so the two still belong together.
        const QColor ink = theme.scheme.onPrimaryContainer.value_or(theme.scheme.onSurface);
        setAccessibleName(SessionInviteCard::joinLabel);
        setAccessibleDescription(hostLine);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.padding.card);
        row->setSpacing(theme.metrics.spacing.m);
        row->addWidget(new VeltoIcon(QStringLiteral("qr_code"), 28, ink, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(theme.metrics.spacing.xxs);
        auto* title = new QLabel(SessionInviteCard::joinLabel, this);
        title->setWordWrap(true);
        theme.text.titleSmall.withColour(ink).withWeight(700).applyTo(title);
        texts->addWidget(title);
        // Without a host line no label is added, so no empty line is left under the title.
        if (!hostLine.isEmpty()) {
            auto* host = new QLabel(hostLine, this);
            host->setWordWrap(true);
            theme.text.bodySmall.withColour(ink).applyTo(host);
            texts->addWidget(host);
        }
        row->addLayout(texts, 1);
        // Lets presses on the words reach the button beneath. It has to come after the last label
        // is made, because findChildren sees only those that exist.
        for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // QPushButton reckons its size from its own text and icon, which are not set here, so the
    // layout is asked instead. The height depends on the width because the labels wrap: a narrower
    // panel needs more lines.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // The base class is not called, so the pressed and focused looks have to be drawn here as
    // well.
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), theme.metrics.radius.medium, theme.metrics.radius.medium);
        QColor fill = theme.scheme.primaryContainer.value_or(theme.scheme.surface);
        // A factor of 108 divides the colour's brightness by 1.08, so 216 becomes 200.
        if (isDown()) fill = fill.darker(108);
        painter.fillPath(path, fill);
        if (hasFocus()) {
            painter.setPen(QPen(theme.scheme.primary, 2));
            painter.drawPath(path);
        }
    }
};

}  // namespace

// Returns null when there is no code, which callers must check. A card made without a parent
// belongs to the caller.
SessionInviteCard* SessionInviteCard::forText(const QString& text, QWidget* parent) {
    const std::optional<QString> code = SessionInvites::codeIn(text);
    if (!code) return nullptr;
    return new SessionInviteCard(*code, SessionInvites::without(text, *code), parent);
}

SessionInviteCard::SessionInviteCard(QString code, QString rest, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), rest_(std::move(rest)) {
    setObjectName(QStringLiteral("sessionInviteCard"));
    // Reads code_ because the parameter has been moved from. A code that does not decode, or a
    // host name of nothing but spaces, leaves hostLine_ empty.
    if (const std::optional<SessionPayload> payload = SessionPayload::tryDecode(code_);
        payload && !payload->hostName.trimmed().isEmpty())
        hostLine_ = QStringLiteral("Hosted by ") + payload->hostName;
    const Theme& theme = Theme::of(parent ? parent : this);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.s);
    if (!rest_.isEmpty()) {
        auto* words = new QLabel(rest_, this);
        words->setWordWrap(true);
        words->setTextInteractionFlags(Qt::TextSelectableByMouse);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(words);
        column->addWidget(words);
    }
    panel_ = new JoinPanel(hostLine_, this);
    column->addWidget(panel_);
    connect(panel_, &QPushButton::clicked, this, [this] {
        // The flow belongs to the page that shows the card: a chat redrawing its lines while
        // the member answers does not stop it.
        Navigator* navigator = Navigator::of(this);
        // With no navigator, no route or no route widget, the card itself stands in for the page.
        Route* route = navigator ? navigator->routeOf(this) : nullptr;
        QWidget* page = route && route->widget() ? route->widget() : this;
        startTask(QStringLiteral("session join"), joinSessionFrom(page, code_));
    });
}

}  // namespace velto
