/*
 * Draws the entry as one large button holding an icon, two texts and a chevron, and ties its
 * visibility to the profile. The constructor builds the row, subscribes to the profile's changes
 * and then runs follow() once; later changes run it again. A click pushes a new ModerationPage,
 * built on the service the card was given, on the navigator. The card keeps references to the
 * profile and the service, so both must outlive it.
 */
#include "moderation/src/ui/moderation_card.h"

#include "moderation/src/ui/moderation_controls.h"
#include "moderation/src/ui/moderation_page.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

ModerationCard::ModerationCard(VeltoProfile& profile, ModerationService& moderation, QWidget* parent)
    : QWidget(parent), profile_(profile), moderation_(moderation) {
    const Theme& theme = Theme::of(parent);
    auto* button = new CardButton(this);
    button->setAccessibleName(kTitle);
    button->setAccessibleDescription(kLine);
    auto* row = new QHBoxLayout(button);
    const int pad = theme.metrics.spacing.m;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    row->addWidget(new VeltoIcon(QStringLiteral("shield"), 24, theme.scheme.primary, button), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(kTitle, button);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
    auto* line = new QLabel(kLine, button);
    line->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
    texts->addWidget(title);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.mutedText(), button), 0, Qt::AlignVCenter);
    // Lets presses on the icons and labels reach the button, so the whole row acts as one target.
    // It must come after the last child is created, since findChildren() sees only what exists by
    // then.
    for (auto* inside : button->findChildren<QWidget*>()) inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("moderation"), [this]() -> QCoro::Task<> {
            // The page factory captures the service through this reference and not the card, so
            // building the page does not depend on `this`.
            ModerationService& moderation = moderation_;
            auto opening = guarded(this, Navigator::of(this)->push(
                                             PageRoute::of([&moderation] { return new ModerationPage(moderation); })));
            co_await opening;
        });
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VeltoCard(button, QMargins(), QMargins(), this));
    connect(&profile_, &VeltoProfile::changed, this, &ModerationCard::follow);
    // The signal reports later changes only, so this first call sets the state for a profile that
    // is already loaded.
    follow();
}

void ModerationCard::follow() {
    // A profile that has not loaded counts as not a moderator, so the card stays hidden until one
    // arrives that says otherwise.
    const bool moderator = profile_.profile() && profile_.profile()->isModerator;
    // The parent is checked before showing because Qt opens a parentless widget as a window of its
    // own.
    if (!moderator) hide();
    else if (isHidden() && parentWidget()) show();
}

}  // namespace velto
