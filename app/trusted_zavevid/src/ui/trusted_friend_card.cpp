/*
 * Shows a foldable card with a switch that puts one mutual friend on the member's list of trusted
 * friends or takes them off. The card is not updated in place: rebuild() throws it away and draws
 * it anew from the two services whenever either reports a change. A flip of the switch runs
 * change(), which marks the card busy, saves through TrustedZavevid and rebuilds, so the switch
 * shows what the service holds and not what was last pressed.
 */
#include "trusted_zavevid/src/ui/trusted_friend_card.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "trusted_zavevid/src/ui/trusted_texts.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/friendly_error.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// Runs as a free task that does not touch the card, so the card may go while the load is under
// way.
QCoro::Task<> loadQuietly(TrustedZavevid& trusted) {
    try {
        auto loading = trusted.load();
        co_await loading;
    } catch (const std::exception&) {
        // The switch stays off and unusable until a later load works.
    }
}

}  // namespace

TrustedFriendCard::TrustedFriendCard(qint64 userId, TrustedZavevid& trusted, VeltoZavevid& friends, QWidget* parent)
    : QWidget(parent), userId_(userId), trusted_(trusted), friends_(friends) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&trusted_, &TrustedZavevid::changed, this, &TrustedFriendCard::rebuild);
    connect(&friends_, &VeltoZavevid::changed, this, &TrustedFriendCard::rebuild);
    // The list is loaded only if nobody has done so yet; meanwhile the rebuild below draws the
    // card with its switch disabled.
    if (!trusted_.loaded()) startTask(QStringLiteral("trusted friends"), loadQuietly(trusted_));
    rebuild();
}

TrustedFriendCard::TrustedFriendCard(qint64 userId, QWidget* parent)
    : TrustedFriendCard(userId, TrustedZavevid::instance(), VeltoZavevid::instance(), parent) {}

// 0 gives "You have 0 trusted friends. Logging in needs at least 2.", 1 takes the singular form,
// and 3 gives "You have 3 trusted friends." without the reminder.
QString TrustedFriendCard::countLine(int count) {
    if (count == 1) return QStringLiteral("You have 1 trusted friend. Logging in needs at least 2.");
    return QStringLiteral("You have ") + QString::number(count) + QStringLiteral(" trusted friends") +
           (count >= 2 ? QStringLiteral(".") : QStringLiteral(". Logging in needs at least 2."));
}

// The old card goes later: the switch that changed may still be telling of it.
void TrustedFriendCard::rebuild() {
    if (card_) {
        // Hidden and taken out of the layout right away, since until the deferred deletion the old
        // card would stand beside the new one. card_ is cleared because the early return below may
        // leave without a new card.
        card_->hide();
        layout()->removeWidget(card_);
        card_->deleteLater();
        card_ = nullptr;
    }
    const std::optional<VeltoFriend> found = friends_.byId(userId_);
    // Someone unknown to the friends list and a friend who is not mutual are treated alike: the
    // whole widget hides. A later change of the list brings it back through another rebuild.
    const bool shown = found && found->mutual;
    setVisible(shown);
    if (!shown) return;
    const Theme& theme = Theme::of(this);
    const bool trusted = trusted_.trusts(userId_);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* row = new QHBoxLayout();
    auto* words = new QVBoxLayout();
    auto* title = new QLabel(QStringLiteral("One of my trusted friends"), body);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(title);
    auto* why = new QLabel(trustedFriendsWhy, body);
    why->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(why);
    words->addWidget(title);
    words->addWidget(why);
    row->addLayout(words, 1);
    // The starting state goes in through the constructor, before toggled is connected, so drawing
    // the card does not set off a change.
    auto* toggle = new ToggleSwitch(trusted, body);
    toggle->setAccessibleName(QStringLiteral("One of my trusted friends"));
    toggle->setEnabled(trusted_.loaded() && !busy_);
    connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
        // `on` is captured by value because change() rebuilds at once and the switch that sent it
        // is on its way out.
        startOwnedTask(this, QStringLiteral("trusted friend"), [this, on] { return change(on); });
    });
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    auto* count = new QLabel(countLine(int(trusted_.helpers().size())), body);
    count->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(count);
    column->addWidget(count);

    VeltoPanelContent content{.icon = QStringLiteral("volunteer_activism"), .title = QStringLiteral("Trusted friend"),
                              .subtitle = trusted ? QStringLiteral("Yes") : QStringLiteral("No"), .body = body};
    card_ = new VeltoFoldCard(VeltoFolds::instance(), kFoldKey, content, std::nullopt, false, this);
    layout()->addWidget(card_);
    // A child made after its parent is on screen starts hidden, so it is shown explicitly.
    card_->show();
}

QCoro::Task<> TrustedFriendCard::change(bool on) {
    // busy_ is set before the rebuild so that the fresh switch comes up disabled and a second flip
    // cannot start during the save.
    busy_ = true;
    rebuild();
    try {
        if (on) {
            auto adding = guarded(this, trusted_.add(userId_));
            co_await adding;
        } else {
            // Taking someone off saves the whole list without them and keeps the required number
            // as it was: helpers 3, 5 and 8 with userId_ 5 are saved as 3 and 8.
            QList<qint64> helpers = trusted_.helpers();
            helpers.removeAll(userId_);
            auto saving = guarded(this, trusted_.save(helpers, trusted_.required()));
            co_await saving;
        }
    } catch (const std::exception& failure) {
        NotificationBar::show(this, friendlyError(failure));
    }
    // Reached after success and after a caught failure; in the second case the rebuild puts the
    // switch back to the state the service still holds.
    busy_ = false;
    rebuild();
}

QWidget* trustedFriendCardFor(qint64 userId, QWidget* parent) { return new TrustedFriendCard(userId, parent); }

}  // namespace velto
