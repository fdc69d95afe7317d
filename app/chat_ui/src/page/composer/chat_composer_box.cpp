#include "chat_ui/src/page/composer/chat_composer_box.h"

#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "chat_ui/src/page/composer/chat_composer_edit.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <utility>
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
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextBox::paste() {
    QPointer<ChatComposerState> composer(composer_);
    startOwnedTask(this, QStringLiteral("composer paste"),
                   [this, composer] { return pasteIntoComposer(this, text_, composer); });
}

QMenu* ComposerTextBox::boxMenu() {
    QMenu* menu = createStandardContextMenu();
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Paste)) paste = action;
    if (paste) {
        // The platform's entry pastes text only; this one takes a picture first.
        paste->disconnect();
        paste->setEnabled(true);
    } else {
        paste = menu->addAction(QStringLiteral("Paste"));
    }
    connect(paste, &QAction::triggered, this, [this, menu] {
        menu->hide();
        this->paste();
    });
    return menu;
}

void ComposerTextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = boxMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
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
    const int ring = Theme::of(parent).metrics.spacing.xs;
    layout->setContentsMargins(ring, ring, ring, ring);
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
    const QColor& red = chat_page_colours::flashEdge;
    const QColor edge = QColor::fromRgbF(colour_.redF() + (red.redF() - colour_.redF()) * beat_,
                                         colour_.greenF() * (1 - beat_), colour_.blueF() * (1 - beat_));
    painter.setPen(QPen(edge, 3));
    painter.drawRoundedRect(box, 12, 12);
}

ChatComposerBox::ChatComposerBox(ChatHandle handle, ChatComposerState* composer, QString hint, bool here, QWidget* parent)
    : QWidget(parent), composer_(composer) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                            theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.xs);

    box_ = new ComposerTextBox(handle.composerText.get(), composer, this);
    box_->setPlaceholderText(hint);
    box_->setAccessibleName(hint);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(box_);
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 18px; padding: %3px %4px; }")
                            .arg(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface).name(),
                                 theme.scheme.onSurface.name())
                            .arg(theme.metrics.spacing.xs)
                            .arg(theme.metrics.spacing.s));
    connect(box_, &ComposerTextBox::enterPressed, this, &ChatComposerBox::sendRequested);
    connect(box_, &ComposerTextBox::escapePressed, this, &ChatComposerBox::escapeRequested);
    row->addWidget(box_, 1);
    row->addWidget(middleColumn(handle, here), 0, Qt::AlignBottom);
    row->addWidget(rightColumn(), 0, Qt::AlignBottom);

    connect(composer_, &Listenable::changed, this, &ChatComposerBox::follow);
    follow();
}

QWidget* ChatComposerBox::middleColumn(const ChatHandle& handle, bool here) {
    auto* column = new QWidget(this);
    QVBoxLayout* layout = flushColumn(column, Theme::of(this).metrics.spacing.xxs);
    auto* edit = new ChatComposerEdit(handle, composer_, here, column);
    connect(edit, &ChatComposerEdit::fullScreenRequested, this, &ChatComposerBox::fullScreenRequested);
    layout->addWidget(edit);
    if (const std::optional<ChatComposerTool> photos = VeltoChatExtensions::activePickPhotos()) {
        layout->addWidget(new ComposerCircle(VeltoAction::photos, ChatComposerEdit::size, guardedCallback(this, [this, handle, run = photos->run] {
            if (run) startOwnedTask(this, QStringLiteral("composer photos"), [this, handle, run] { return run(this, handle); });
        }), std::nullopt, column));
    }
    return column;
}

QWidget* ChatComposerBox::rightColumn() {
    const Theme& theme = Theme::of(this);
    auto* column = new QWidget(this);
    QVBoxLayout* layout = flushColumn(column, theme.metrics.spacing.xxs);
    layout->addWidget(new ComposerCircle(VeltoAction::quickActions, ChatComposerEdit::size, [this] { emit trayRequested(); },
                                         std::nullopt, column), 0, Qt::AlignHCenter);

    send_ = iconButton(QStringLiteral("send"), QStringLiteral("Send. Hold for more ways to send."), theme.scheme.primary, column);
    // A tap sends without taking the keyboard from the text box; Tab still reaches it.
    send_->setFocusPolicy(Qt::TabFocus);
    // A hold opens the send-more tray instead of sending.
    auto* hold = new QTimer(send_);
    hold->setSingleShot(true);
    hold->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(send_, &QToolButton::pressed, hold, qOverload<>(&QTimer::start));
    connect(hold, &QTimer::timeout, this, [this] {
        held_ = true;
        send_->setDown(false);
        emit trayRequested();
    });
    connect(send_, &QToolButton::clicked, this, [this, hold] {
        hold->stop();
        if (std::exchange(held_, false)) return;
        emit sendRequested();
    });
    flash_ = new FlashWhen(send_, flashColour, column);
    layout->addWidget(flash_);
    return column;
}

void ChatComposerBox::follow() {
    const Theme& theme = Theme::of(this);
    const bool filming = composer_->filming();
    const QString icon = filming ? QStringLiteral("stop_circle") : composer_->secure() ? QStringLiteral("lock")
                                                                                       : QStringLiteral("send");
    send_->setIcon(QIcon(VeltoIcons::pixmap(icon, 26, filming ? theme.scheme.error : theme.scheme.primary)));
    flash_->setOn(!composer_->pending().empty() && !filming);
}

}  // namespace velto
