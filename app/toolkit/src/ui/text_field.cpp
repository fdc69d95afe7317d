#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {
const QChar maskDot(0x2022);

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}
}  // namespace

TextField::TextField(TextController* controller, FieldDecoration decoration, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    const Theme& theme = Theme::of(parent);
    const ComponentDefaults& c = theme.components;
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.xs);
    label_ = new QLabel(this);
    label_->setFont(theme.text.bodySmall.fontFor(parent));
    setColour(label_, QPalette::WindowText, c.fieldLabel);
    column->addWidget(label_);
    box_ = new QWidget(this);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(c.fieldPadding);
    prefix_ = new QLabel(box_);
    input_ = new QLineEdit(box_);
    input_->setFrame(false);
    input_->setFont(theme.text.bodyLarge.fontFor(parent));
    // The mask character comes from the style; the sheet names the kit's dot.
    input_->setStyleSheet(QString("QLineEdit { background: transparent; lineedit-password-character: %1; }")
                              .arg(int(maskDot.unicode())));
    setColour(input_, QPalette::Text, theme.scheme.onSurface);
    setColour(input_, QPalette::PlaceholderText, c.fieldHint);
    input_->installEventFilter(this);
    suffix_ = new QToolButton(box_);
    suffix_->setAutoRaise(true);
    // The suffix glyph is drawn as text: in the field's muted ink, readable on a dark page too.
    setColour(suffix_, QPalette::ButtonText, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface));
    connect(suffix_, &QToolButton::clicked, this, [this] {
        if (decoration_.suffix && decoration_.suffix->onTap) decoration_.suffix->onTap();
    });
    row->addWidget(prefix_);
    row->addWidget(input_, 1);
    row->addWidget(suffix_);
    column->addWidget(box_);
    auto* below = new QHBoxLayout;
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setFont(theme.text.bodySmall.fontFor(parent));
    setColour(error_, QPalette::WindowText, theme.scheme.error);
    counter_ = new QLabel(this);
    counter_->setFont(theme.text.bodySmall.fontFor(parent));
    below->addWidget(error_, 1);
    below->addWidget(counter_, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(below);
    controller_->bind(input_);
    // Typing changes only the counter and the drawing: an accessible name the page gave stays.
    connect(controller_, &TextController::changed, this, [this] {
        counter_->setText(counterText());
        update();
    });
    setDecoration(std::move(decoration));
}

void TextField::setDecoration(FieldDecoration decoration) {
    decoration_ = std::move(decoration);
    if (decoration_.maxLength) {
        std::vector<InputFormatter> limit{InputFormatters::lengthLimit(*decoration_.maxLength)};
        controller_->setFormatters(limit);
    }
    refresh();
}

void TextField::setObscure(bool obscure) {
    decoration_.obscure = obscure;
    refresh();
}

void TextField::refresh() {
    const FieldDecoration& d = decoration_;
    label_->setText(d.label);
    label_->setVisible(!d.label.isEmpty());
    input_->setPlaceholderText(d.hint);
    // A field with neither label nor hint keeps the name its owner gave it.
    if (!d.label.isEmpty() || !d.hint.isEmpty()) input_->setAccessibleName(d.label.isEmpty() ? d.hint : d.label);
    input_->setEchoMode(d.obscure ? QLineEdit::Password : QLineEdit::Normal);
    prefix_->setText(d.prefix);
    prefix_->setVisible(!d.prefix.isEmpty());
    suffix_->setVisible(d.suffix.has_value());
    if (d.suffix) {
        suffix_->setText(d.suffix->glyph);
        suffix_->setFont(d.suffix->font);
        suffix_->setAccessibleName(d.suffix->accessibleName);
    }
    // At most two lines of error: the label is held to two lines' height.
    error_->setText(d.error.value_or(QString()));
    error_->setVisible(d.error.has_value() && !d.error->isEmpty());
    error_->setMaximumHeight(2 * error_->fontMetrics().lineSpacing());
    counter_->setText(counterText());
    counter_->setVisible(d.maxLength.has_value());
    update();
}

QString TextField::labelText() const { return decoration_.label; }
QString TextField::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

QString TextField::counterText() const {
    if (!decoration_.maxLength) return {};
    return QString("%1/%2").arg(controller_->text().size()).arg(*decoration_.maxLength);
}

QString TextField::shownText() const {
    return decoration_.obscure ? QString(controller_->text().size(), maskDot) : controller_->text();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void TextField::paintEvent(QPaintEvent*) {
    const ComponentDefaults& c = Theme::of(this).components;
    const bool error = decoration_.error && !decoration_.error->isEmpty();
    const bool focused = input_->hasFocus();
    BorderLine line = !isEnabled()       ? c.fieldDisabled
                      : error && focused ? c.fieldErrorFocused
                      : error            ? c.fieldError
                      : focused          ? c.fieldFocused
                                         : c.fieldNormal;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(box_->geometry()).adjusted(line.width / 2, line.width / 2, -line.width / 2, -line.width / 2);
    p.setPen(QPen(line.colour, line.width));
    p.setBrush(c.fieldFill);
    p.drawRoundedRect(r, c.fieldRadius, c.fieldRadius);
}

}  // namespace velto
