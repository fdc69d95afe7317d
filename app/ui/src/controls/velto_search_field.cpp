#include "ui/src/controls/velto_search_field.h"

#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace velto {

QColor VeltoSearchField::placeholderInk(const Theme& theme) {
    return theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
}

namespace {
constexpr double searchIconSize = 24;
}  // namespace

VeltoEscape::VeltoEscape(std::function<void()> onEscape, QWidget* child, QWidget* parent)
    : QWidget(parent), onEscape_(std::move(onEscape)) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void VeltoEscape::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        if (onEscape_) onEscape_();
        return;
    }
    QWidget::keyPressEvent(event);
}

VeltoSearchField::VeltoSearchField(TextController* controller, QString hint, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const ComponentDefaults& look = theme.components;
    setFixedHeight(qRound(look.searchBarHeight));
    box_ = new QWidget;
    auto* row = new QHBoxLayout(box_);
    // The clear button brings room of its own, so the end keeps half the bar's space.
    row->setContentsMargins(look.searchBarPadding.left(), 0, look.searchBarPadding.right() / 2, 0);
    row->setSpacing(theme.metrics.spacing.s);
    row->addWidget(new NeonIcon("search", searchIconSize, box_));
    input_ = new QLineEdit(box_);
    input_->setFrame(false);
    input_->setPlaceholderText(hint);
    input_->setAccessibleName(hint);
    input_->setFont(theme.text.bodyLarge.fontFor(parent));
    // The field shows through the input (a palette rather than a style sheet, which would take
    // the input's drawing over from the style). The hint is in the field's muted ink at full
    // strength: the style's own placeholder fades into the dark field.
    QPalette inks = input_->palette();
    inks.setColor(QPalette::Base, Qt::transparent);
    inks.setColor(QPalette::Text, s.onSurface);
    inks.setColor(QPalette::PlaceholderText, placeholderInk(theme));
    input_->setPalette(inks);
    controller_->bind(input_);
    row->addWidget(input_, 1);
    clear_ = new QToolButton(box_);
    clear_->setAutoRaise(true);
    clear_->setIcon(QIcon(VeltoIcons::pixmap("close", 20, s.onSurfaceVariant.value_or(s.onSurface))));
    clear_->setToolTip("Clear");
    clear_->setAccessibleName("Clear");
    connect(clear_, &QToolButton::clicked, controller_, &TextController::clear);
    row->addWidget(clear_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VeltoEscape([this] { escape(); }, box_, this));
    auto show = [this] { clear_->setVisible(!controller_->text().isEmpty()); };
    connect(controller_, &TextController::changed, this, show);
    show();
}

void VeltoSearchField::escape() {
    if (!controller_->text().isEmpty()) {
        controller_->clear();
        return;
    }
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
}

void VeltoSearchField::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ComponentDefaults& look = theme.components;
    // At rest the bar's own side; focused or off, the line every field draws then.
    const bool resting = isEnabled() && !input_->hasFocus();
    const BorderLine line = resting ? look.searchBarSide : AppTheme::fieldLine(theme, isEnabled(), false, input_->hasFocus());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = look.searchBarRadius;
    p.setPen(QPen(line.colour, line.width));
    p.setBrush(look.searchBarBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(line.width / 2, line.width / 2, -line.width / 2, -line.width / 2), r, r);
}

}  // namespace velto
