/*
 * Builds the Back and Forward tool buttons and keeps their enabled state in step with the
 * navigation history. The constructor, the history's changed signal and each showing of the widget
 * all go through refresh(), which asks the history what is possible from this widget's place.
 */
#include "ui/src/bars/nav_buttons.h"

#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace velto {

namespace {

constexpr int buttonSide = 40;
constexpr int iconSize = 24;

QToolButton* navButton(const QString& icon, const QString& label, QColor colour, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(buttonSide, buttonSide);
    QIcon picture;
    picture.addPixmap(VeltoIcons::pixmap(icon, iconSize, colour), QIcon::Normal);
    // The disabled picture is the same icon at 38% alpha, given explicitly so that Qt does not
    // derive a grey one itself.
    QColor faded = colour;
    faded.setAlphaF(0.38f);
    picture.addPixmap(VeltoIcons::pixmap(icon, iconSize, faded), QIcon::Disabled);
    button->setIcon(picture);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// A null history means the shared instance. The history is kept by reference, so one passed in
// must outlive the buttons.
NavButtons::NavButtons(std::function<void()> onBack, QColor colour, QWidget* parent, NavHistory* history)
    : QWidget(parent), history_(history ? *history : NavHistory::instance()), onBack_(std::move(onBack)),
      back_(navButton("arrow_back", "Back", colour, this)), forward_(navButton("arrow_forward", "Forward", colour, this)) {
    QHBoxLayout* row = flushRow(this);
    row->addWidget(back_);
    row->addWidget(forward_);
    connect(back_, &QToolButton::clicked, this, [this] {
        if (onBack_) onBack_();
        else history_.back(this);
    });
    connect(forward_, &QToolButton::clicked, this, [this] { history_.forward(this); });
    connect(&history_, &NavHistory::changed, this, &NavButtons::refresh);
    refresh();
}

void NavButtons::refresh() {
    // With an override Back stays enabled even where the history cannot go back, because a click
    // then never asks the history.
    back_->setEnabled(bool(onBack_) || history_.canBack(this));
    forward_->setEnabled(history_.canForward(this));
}

void NavButtons::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();  // the route around the buttons is known once they are on screen
}

}  // namespace velto
