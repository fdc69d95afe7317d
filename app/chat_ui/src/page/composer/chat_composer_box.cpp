#include "chat_ui/src/page/composer/chat_composer_box.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVariantAnimation>

namespace velto {

namespace {

constexpr int minLines = 2;
constexpr int maxLines = 10;
const QColor flashColour(0xFF, 0x4F, 0x7A);

QToolButton* iconButton(const QString& icon, const QString& name, const QColor& ink, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(VeltoIcons::pixmap(icon, 26, ink)));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(44, 44);
    return button;
}

}  // namespace

ComposerTextBox::ComposerTextBox(TextController* text, ChatComposerState* composer, QWidget* parent)
    : QPlainTextEdit(parent), text_(text), composer_(composer) {
    PlainTextBinding::bind(text, this);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerTextBox::fitHeight);
    fitHeight();
}

void ComposerTextBox::fitHeight() {
    const int line = fontMetrics().lineSpacing();
    const int lines = qBound(minLines, int(document()->size().height()), maxLines);
    const int margins = int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(lines * line + margins);
    // Up to ten lines the box grows; past them its text scrolls.
    setVerticalScrollBarPolicy(int(document()->size().height()) > maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ComposerTextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier) && onEnter) {
        onEnter();
        return;
    }
    if (event->key() == Qt::Key_Escape && onEscape) {
        onEscape();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        QPointer<ChatComposerState> composer(composer_);
        startOwnedTask(this, QStringLiteral("composer paste"), [this, composer]() -> QCoro::Task<> {
            std::function<void(const ClipboardPicture&)> attach = [composer](const ClipboardPicture& picture) {
                if (composer) composer->attachPasted(picture);
            };
            co_await TextPaste::pasteInto(this, text_, attach);
        });
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void ComposerTextBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

FlashWhen::FlashWhen(QWidget* child, QColor colour, QWidget* parent)
    : QWidget(parent), colour_(colour), animation_(new QVariantAnimation(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    child->setParent(this);
    layout->addWidget(child);
    // One beat forwards and back: 700 ms each way, eased.
    animation_->setStartValue(0.0);
    animation_->setKeyValueAt(0.5, 1.0);
    animation_->setEndValue(0.0);
    animation_->setDuration(1400);
    animation_->setLoopCount(-1);
    animation_->setEasingCurve(QEasingCurve::InOutSine);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        beat_ = value.toDouble();
        update();
    });
}

void FlashWhen::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    beat_ = 0;
    if (on)
        animation_->start();
    else
        animation_->stop();
    update();
}

void FlashWhen::paintEvent(QPaintEvent*) {
    if (!on_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor glow = colour_;
    glow.setAlphaF(0.5 + 0.5 * beat_);
    painter.setPen(QPen(glow, 1 + 6 * beat_));
    painter.drawRoundedRect(box, 12, 12);
    const QColor red(Qt::red);
    const QColor edge = QColor::fromRgbF(colour_.redF() + (red.redF() - colour_.redF()) * beat_,
                                         colour_.greenF() * (1 - beat_), colour_.blueF() * (1 - beat_));
    painter.setPen(QPen(edge, 3));
    painter.drawRoundedRect(box, 12, 12);
}

ChatComposerBox::ChatComposerBox(TextController* text, ChatComposerState* composer, QString hint, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), composer_(composer) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                            theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.xs);

    plus_ = iconButton(QStringLiteral("add_circle_outline"), QStringLiteral("More ways to add and send"),
                       theme.scheme.primary, this);
    connect(plus_, &QToolButton::clicked, this, [open = actions.openTray] {
        if (open) open();
    });
    row->addWidget(plus_, 0, Qt::AlignBottom);

    box_ = new ComposerTextBox(text, composer, this);
    box_->setPlaceholderText(hint);
    box_->setAccessibleName(hint);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(box_);
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 18px; padding: 4px 8px; }")
                            .arg(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface).name(),
                                 theme.scheme.onSurface.name()));
    box_->onEnter = actions.send;
    box_->onEscape = actions.escape;
    row->addWidget(box_, 1);

    send_ = iconButton(QStringLiteral("send"), QStringLiteral("Send"), theme.scheme.primary, this);
    connect(send_, &QToolButton::clicked, this, [send = actions.send] {
        if (send) send();
    });
    flash_ = new FlashWhen(send_, flashColour, this);
    row->addWidget(flash_, 0, Qt::AlignBottom);

    connect(composer_, &Listenable::changed, this, &ChatComposerBox::follow);
    follow();
}

void ChatComposerBox::follow() {
    const Theme& theme = Theme::of(this);
    const bool filming = composer_->filming();
    const QString icon = filming ? QStringLiteral("stop_circle") : composer_->secure() ? QStringLiteral("lock")
                                                                                       : QStringLiteral("send");
    send_->setIcon(QIcon(VeltoIcons::pixmap(icon, 26, filming ? QColor(Qt::red) : theme.scheme.primary)));
    flash_->setOn(!composer_->pending().empty() && !filming);
}

}  // namespace velto
