/*
 * Shows a sheet for picking people to invite and turns the ticked rows into JSON values for the
 * caller. Friends come from the chats list's hook, and people typed by pin or handle are added as
 * further rows. Each checkbox carries its person in a dynamic property, so the ticked boxes are
 * the only record of the choice. The Invite button closes the sheet with that list, which
 * askInvitees is waiting for.
 */
#include "chat_ui/src/groups/invite_sheet.h"

#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The property name under which a row keeps its person: a qint64 for an id, a QString for a pin or
// handle. Writing and reading must use the same key.
const char* const kWho = "who";

}  // namespace

InviteSheet::InviteSheet(const QSet<qint64>& leaveOut, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    const int side = Theme::of(parent).metrics.spacing.l;
    layout->setContentsMargins(side, 0, side, 0);
    auto* title = new QLabel(QStringLiteral("Add people"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    // Rows get a layout of their own, so those typed later still appear above the buttons.
    rowsLayout_ = new QVBoxLayout;
    layout->addLayout(rowsLayout_);
    QList<ListedFriend> friends;
    // With no hook set the list stays empty. Only mutual friends who are not in leaveOut are
    // offered.
    if (ChatsListSources::hooks.friends)
        for (const ListedFriend& person : ChatsListSources::hooks.friends())
            if (person.mutual && !leaveOut.contains(person.userId)) friends.append(person);
    // Sorts without regard to case, so "anna" comes before "Bob"; friends with equal labels keep
    // the order the hook gave them.
    std::stable_sort(friends.begin(), friends.end(),
                     [](const ListedFriend& a, const ListedFriend& b) { return a.label.toLower() < b.label.toLower(); });
    if (friends.isEmpty()) rowsLayout_->addWidget(new QLabel(QStringLiteral("Every friend is in this group already."), this));
    for (const ListedFriend& person : friends) {
        auto* box = new QCheckBox(person.label, this);
        box->setProperty(kWho, QVariant(person.userId));
        rowsLayout_->addWidget(box);
        rows_.append(box);
    }
    auto* someone = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Someone else, by pin or @handle"),
                                    QStringLiteral("person_add"), this);
    connect(someone, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("invite"), [this]() -> QCoro::Task<> {
            auto asking = guarded(this, askGroupInvitee(this, QStringLiteral("Add someone")));
            const std::optional<QVariant> who = co_await asking;
            if (who) addTyped(*who);
        });
    });
    // Ignoring the width hint keeps this long label from forcing the sheet wider.
    someone->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(someone);
    auto* confirm = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Invite"), {}, this);
    // Inviting with nothing ticked closes with an empty list, which differs from dismissing the
    // sheet.
    connect(confirm, &QPushButton::clicked, this, [this] { Navigator::close(this, QVariant(invitees())); });
    layout->addWidget(confirm);
}

void InviteSheet::addTyped(const QVariant& who) {
    // askGroupInvitee returns ids as qint64, which QVariant reports as LongLong; anything else is
    // shown as the text typed.
    const bool byId = who.typeId() == QMetaType::LongLong;
    auto* box = new QCheckBox(byId ? QString::number(who.toLongLong()) : who.toString(), this);
    if (!byId) box->setToolTip(QStringLiteral("Invited by pin or @handle"));
    box->setProperty(kWho, who);
    // Someone just typed in is meant to be invited, so the row starts ticked, unlike the friends'
    // rows.
    box->setChecked(true);
    rowsLayout_->addWidget(box);
    rows_.append(box);
}

// Follows row order: friends as sorted, then typed people in the order they were added.
QVariantList InviteSheet::invitees() const {
    QVariantList chosen;
    for (const QCheckBox* box : rows_)
        if (box->isChecked()) chosen.append(box->property(kWho));
    return chosen;
}

QCoro::Task<std::optional<QList<Json>>> askInvitees(const QWidget* context, QSet<qint64> leaveOut) {
    // Named before the await: a temporary made inside a co_await expression may be destroyed twice.
    SheetBuilder builder = [leaveOut](QWidget* parent) -> QWidget* { return new InviteSheet(leaveOut, parent); };
    const VeltoSheetOptions options{.dragHandle = true};
    const std::optional<QVariantList> picked = co_await veltoSheet<QVariantList>(context, std::move(builder), options);
    if (!picked) co_return std::nullopt;
    QList<Json> invitees;
    // Ids become JSON numbers and the rest strings, so picking 1001 and "@anna" gives 1001 and
    // "@anna", not "1001".
    for (const QVariant& who : *picked)
        invitees.append(who.typeId() == QMetaType::LongLong ? Json(who.toLongLong()) : Json(who.toString().toStdString()));
    co_return invitees;
}

}  // namespace velto
