/*
 * Lays out one small column per action: its button, its label and, where switched on, a pill. The
 * icon variant decides the button, with an action kind getting the kit's own circle and a plain
 * icon name a tool button made here. The actions are read once, in the constructor, so a changed
 * set needs a new widget.
 */
#include "profile/src/ui/profile_action_buttons.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/velto_icons.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Takes only actions whose icon is a name: std::get throws for the other kind, and the constructor
// calls this only after ruling that kind out.
QWidget* plainIconButton(const Theme& theme, const ProfileAction& action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setFixedSize(ProfileActionButtons::kButtonSize, ProfileActionButtons::kButtonSize);
    const QColor fill = theme.scheme.primaryContainer.value_or(theme.scheme.primary);
    const QColor ink = theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary);
    button->setIcon(QIcon(VeltoIcons::pixmap(std::get<QString>(action.icon), 26, ink)));
    button->setIconSize(QSize(26, 26));
    // HexArgb keeps the colour's alpha, which the default form of name() would drop.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                              .arg(fill.name(QColor::HexArgb)));
    button->setToolTip(action.label);
    button->setAccessibleName(action.label);
    QObject::connect(button, &QToolButton::clicked, button, action.onTap);
    return button;
}

}  // namespace

ProfileActionButtons::ProfileActionButtons(std::vector<ProfileAction> actions, QSet<QString> on, QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* flow = new FlowLayout(this, 0, theme.metrics.spacing.s);
    for (const ProfileAction& action : actions) {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(theme.metrics.spacing.m, 0, theme.metrics.spacing.m, 0);
        layout->setSpacing(theme.metrics.spacing.xs);
        if (const auto* kind = std::get_if<VeltoAction>(&action.icon)) {
            layout->addWidget(new VeltoActionCircle(*kind, kButtonSize, action.onTap, action.label, column), 0,
                              Qt::AlignHCenter);
        } else {
            layout->addWidget(plainIconButton(theme, action, column), 0, Qt::AlignHCenter);
        }
        auto* label = new QLabel(action.label, column);
        theme.text.labelMedium.withColour(theme.scheme.onSurface).applyTo(label);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        // Matched by label, so the set must hold the very text shown, and two actions sharing a
        // label would both get the pill.
        if (on.contains(action.label))
            layout->addWidget(new VeltoOnOffPill(true, column), 0, Qt::AlignHCenter);
        flow->addWidget(column);
    }
    // Hidden outright, since an empty but visible widget could still cost its parent's layout some
    // spacing.
    if (actions.empty()) hide();
}

}  // namespace velto
