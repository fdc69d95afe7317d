/*
 * Builds a centred column with the empty-list text and, under two conditions, a button that runs a
 * hook shared by all instances. The hook is looked at twice: on construction to decide whether the
 * button exists, and on each click to run it.
 */
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

VeltoNoZavevidYet::VeltoNoZavevidYet(bool offerAdd, QMargins padding, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(theme.metrics.spacing.m);
    auto* text = new QLabel("No friends yet.", this);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(text);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    // Decided once: a hook set after this point adds no button here, and addButton() stays null.
    if (offerAdd && hooks.onAddFriend) {
        add_ = new QPushButton(VeltoIcons::pixmap("person_add", 18, theme.scheme.onPrimary), "Add a friend", this);
        add_->setCursor(Qt::PointingHandCursor);
        add_->setFont(theme.text.labelLarge.fontFor(parent));
        // Hides the parameter of the same name, which has already gone into the column's margins.
        // The style sheet takes its top for both vertical sides and its left for both horizontal
        // ones.
        const QMargins padding = theme.metrics.padding.button;
        add_->setStyleSheet(QString("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                    "padding:%4px %5px;}")
                                .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name())
                                .arg(theme.metrics.radius.button)
                                .arg(padding.top())
                                .arg(padding.left()));
        connect(add_, &QPushButton::clicked, this, [this] {
            // The hook is static and may have been emptied since the button was made; calling an
            // empty std::function would throw.
            if (hooks.onAddFriend) hooks.onAddFriend(this);
        });
        column->addWidget(add_, 0, Qt::AlignHCenter);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

}  // namespace velto
