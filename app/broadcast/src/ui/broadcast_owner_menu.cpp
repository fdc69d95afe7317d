/*
 * Gives a post a "More" button whose menu edits it, posts it again or deletes it. A click, the
 * Menu key and Shift+F10 all lead to open(), which waits for a row from rows() and acts on its
 * number. Deleting goes through an action that asks first; the other two open the same composer
 * and differ only in the repost flag.
 */
#include "broadcast/src/ui/broadcast_owner_menu.h"

#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/velto_icons.h"

#include <QKeyEvent>

namespace velto {

namespace {
constexpr QRgb kPostAgainColour = 0xFFB0279E;
constexpr int kGlyphSize = 24;
}  // namespace

// Uses the shared service; the other constructor lets the caller supply one.
BroadcastOwnerMenu::BroadcastOwnerMenu(Broadcast post, QColor glyph, QWidget* parent)
    : BroadcastOwnerMenu(std::move(post), glyph, Broadcasts::instance(), parent) {}

BroadcastOwnerMenu::BroadcastOwnerMenu(Broadcast post, QColor glyph, Broadcasts& service, QWidget* parent)
    : QToolButton(parent), post_(std::move(post)), service_(service) {
    setAutoRaise(true);
    setIcon(VeltoIcons::pixmap(QStringLiteral("more_vert"), kGlyphSize, glyph));
    setIconSize(QSize(kGlyphSize, kGlyphSize));
    Tooltip::attach(this, QStringLiteral("More"));
    setAccessibleName(QStringLiteral("More"));
    // Adds focus by click to focus by Tab, so the menu keys work after a click too.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this] { open(); });
}

QString BroadcastOwnerMenu::postAgainLabel(const Broadcast& post) {
    return post.ended ? QStringLiteral("Post again") : QStringLiteral("Post again from now");
}

// The numbers given here come back from the menu and are compared in open(), so the two must be
// changed together.
std::vector<VeltoPopupEntry> BroadcastOwnerMenu::rows() const {
    return {veltoActionMenuItem(VeltoAction::edit, int(edit), true, QStringLiteral("Edit")),
            veltoIconMenuItem(QStringLiteral("campaign"), QColor(kPostAgainColour), postAgainLabel(post_), int(postAgain)),
            veltoIconMenuItem(QStringLiteral("delete"), FixedRoles::actions.remove, QStringLiteral("Delete"), int(remove), true)};
}

void BroadcastOwnerMenu::open() {
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    startOwnedTask(this, QStringLiteral("broadcast owner menu"), [this, anchor]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoMenu<int>(this, anchor, rows(), VeltoMenuOptions{.fromRight = true}));
        const std::optional<int> chosen = co_await asking;
        // The menu was closed without a choice.
        if (!chosen) co_return;
        if (*chosen == remove) {
            auto deleting = guarded(this, deleteBroadcastAsking(this, post_, service_));
            co_await deleting;
            co_return;
        }
        // Everything but remove arrives here, with repost true for postAgain alone. A new row
        // therefore needs its own branch above, or it would open the composer as a plain edit.
        auto composing = guarded(this, showBroadcastComposer(this, BroadcastComposeSheet{.editing = post_, .repost = *chosen == postAgain},
                                                          service_));
        co_await composing;
    });
}

void BroadcastOwnerMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
        open();
        return;
    }
    // Keeps the button's usual keys, such as Space to press it.
    QToolButton::keyPressEvent(event);
}

}  // namespace velto
