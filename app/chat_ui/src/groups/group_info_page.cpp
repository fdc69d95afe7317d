/*
 * Shows one group and carries out what the member may do in it: rename, settings, invitations,
 * roles, leaving and deleting. read() fetches the details into info_, and redraw() derives the
 * rows and buttons from info_, the member's rights and busy_. A click starts a task through run();
 * most actions first ask in a dialog and then go through guard(), which marks the page busy, does
 * the work, reloads and reports. Leaving and deleting skip guard(), because success closes the
 * page.
 */
#include "chat_ui/src/groups/group_info_page.h"

#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/ui/member_state_bars.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "chat_ui/src/groups/invite_sheet.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace velto {

namespace {

// One row of the page's column, known by a key that names what it shows.
struct ShownRow {
    // Must hold everything `make` draws from. A row whose key is unchanged is kept, so a value
    // missing here would stay stale on the page.
    QString key;
    std::function<QWidget*(QWidget* parent)> make;
};

QString peopleCount(qint64 count) { return QString::number(count) + (count == 1 ? QStringLiteral(" person") : QStringLiteral(" people")); }

// Ids below 1 have no colour, and callers then leave the default palette alone. The user's own id
// is compared with the engine's.
std::optional<QColor> colourOf(const QWidget* context, qint64 userId, const VeltoChat& engine) {
    if (userId < 1) return std::nullopt;
    if (userId == engine.me()) return FriendColours::mine(context);
    return FriendColours::of(context, userId);
}

QWidget* picture(qint64 userId, const QString& name, QWidget* parent) {
    return new MemberPicture(MemberPictureOptions{.userId = userId, .name = name, .radius = 20, .withStatus = true}, parent);
}

// "3 people · you are the owner": the group's size and the member's own standing in it.
QString standing(const GroupInfo& group) {
    // Owner is tested first, so an owner whose role is also "admin" reads only "you are the
    // owner".
    QString words = peopleCount(group.memberCount);
    if (group.owner) words += QStringLiteral(" · you are the owner");
    else if (group.role == QLatin1String("admin")) words += QStringLiteral(" · you are an admin");
    return words;
}

// A member row's second line: their role, whether they are only invited, and their public pin.
QString memberCaption(const GroupMember& member) {
    // Parts that do not apply are left out with their separator. An invited admin without a public
    // pin reads "Admin · Invited", and a plain member without one gets an empty caption.
    QStringList parts;
    if (member.owner) parts << QStringLiteral("Owner");
    else if (member.role == QLatin1String("admin")) parts << QStringLiteral("Admin");
    if (member.status == QLatin1String("invited")) parts << QStringLiteral("Invited");
    if (member.publicPin) parts << *member.publicPin;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

QString groupMemberName(qint64 userId, const VeltoChat& engine) {
    if (userId == engine.me()) return QStringLiteral("You");
    // The hook is optional, so it is tested before the call; without it everybody but the user
    // gets the same general name.
    if (VeltoChat::hooks.labelOf) return VeltoChat::hooks.labelOf(userId);
    return QStringLiteral("Velto member");
}

// Ownership and the admin role are separate inputs. An owner whose role is not "admin" may change
// the kind and delete the group, but gets no rename or add.
GroupRights GroupRights::of(const GroupInfo& info, const QString& myStatus) {
    // Comes from the member's conversation, not from the group's details. With no conversation the
    // status is empty, so adding, leaving, deleting and both settings are off, while rename,
    // makeAdmin and owner still follow the details alone.
    const bool in = myStatus == QLatin1String("member");
    const bool admin = info.role == QLatin1String("admin");
    return GroupRights{
        .rename = admin,
        .changeKind = in && (admin || info.owner),
        .welcome = in && info.iAmStaff(),
        .add = in && admin,
        .makeAdmin = admin,
        .owner = info.owner,
        .leave = in,
        .deleteGroup = in && info.owner,
    };
}

GroupInfoPage::GroupInfoPage(VeltoChat& engine, qint64 groupId, QWidget* parent)
    : QWidget(parent), engine_(engine), groupId_(groupId), frame_(new PageFrame(QStringLiteral("Group"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame_);
    // Gives the page a title before the details arrive, when the conversation is known and its
    // name is not blank.
    if (const Conversation* chat = engine_.conversation(Conversation::keyForGroup(groupId)))
        if (!chat->fields().name.trimmed().isEmpty()) frame_->setTitle(chat->fields().name);
    frame_->showLoading(QStringLiteral("the group"));
    startOwnedTask(this, QStringLiteral("group info"), [this] { return read(); });
}

QString GroupInfoPage::myStatus() const {
    const Conversation* chat = engine_.conversation(Conversation::keyForGroup(groupId_));
    return chat ? chat->fields().groupStatus : QString();
}

// Errors derived from std::exception end here, which lets guard() await this outside its own try
// block. info_ is replaced only after a load has succeeded.
QCoro::Task<> GroupInfoPage::read() {
    try {
        auto loading = guarded(this, engine_.memberGroups().details(groupId_));
        GroupInfo loaded = co_await loading;
        info_ = std::move(loaded);
    } catch (const std::exception& error) {
        // A failed reload after a change keeps the group last shown.
        if (!info_) problem_ = groupFailure(error);
    }
    // Runs after success and failure alike; on a failed first load this is what puts the problem
    // on the page.
    redraw();
}

void GroupInfoPage::redraw() {
    // With neither a group nor a problem, the loading state set by the constructor stays.
    // Everything below may rely on info_ being set.
    if (!info_) {
        if (!problem_.isEmpty()) frame_->showEmpty(problem_);
        return;
    }
    const GroupInfo& group = *info_;
    frame_->setTitle(group.name.trimmed().isEmpty() ? QStringLiteral("Group") : group.name);
    // The column is built once, after the first successful load. Until then rows_ and the buttons
    // below it must not be used.
    if (!rows_) buildColumn();
    // Worked out again on each redraw, since both the details and the member's status may have
    // changed.
    const GroupRights rights = GroupRights::of(group, myStatus());

    // A row's key carries what it shows, so a reload makes again only the rows that changed and
    // the others keep their widgets and focus.
    std::vector<ShownRow> shown;
    // The busy flag and the rename right are in the key because header() draws the edit button
    // from them; without them the button would keep its old state.
    shown.push_back({QStringList{"header", group.name, standing(group), QString::number(rights.rename), QString::number(busy_)}
                         .join(QChar('\n')),
                     [this, rights](QWidget* parent) { return header(rights, parent); }});
    shown.push_back({QStringList{"media", group.name}.join(QChar('\n')), [this, name = group.name](QWidget* parent) -> QWidget* {
                         return new ChatMediaButton(Conversation::keyForGroup(groupId_), name, false, parent);
                     }});
    // An empty function is passed when the kind cannot be changed now. The combined flag goes into
    // the key, so the tile is made again when it flips.
    const bool kindTappable = rights.changeKind && !busy_;
    shown.push_back({QStringList{"kind", group.kind, QString::number(kindTappable)}.join(QChar('\n')),
                     [this, kind = group.kind, kindTappable](QWidget* parent) {
                         return groupKindTile(kind, kindTappable ? std::function<void()>([this] {
                             run([this] { return setKind(); });
                         }) : std::function<void()>(), parent);
                     }});
    if (rights.welcome) {
        // has_value() is in the key because value_or() makes a missing welcome and an empty one
        // look alike. With the page idle, the last three parts are empty, 0, 0 for a missing
        // welcome and empty, 1, 0 for an empty one.
        shown.push_back({QStringList{"welcome", group.welcome.value_or(QString()), QString::number(group.welcome.has_value()),
                                     QString::number(busy_)}.join(QChar('\n')),
                         [this, welcome = group.welcome](QWidget* parent) {
                             return groupWelcomeTile(welcome, busy_ ? std::function<void()>() : std::function<void()>([this] {
                                 run([this] { return setWelcome(); });
                             }), parent);
                         }});
    }
    shown.push_back({QStringLiteral("divider"), [](QWidget* parent) -> QWidget* {
                         auto* divider = new QFrame(parent);
                         divider->setFrameShape(QFrame::HLine);
                         return divider;
                     }});
    for (const GroupMember& member : group.members) {
        const QString name = groupMemberName(member.userId, engine_);
        const std::optional<QColor> colour = colourOf(this, member.userId, engine_);
        // The colour is written with its alpha, so a change in transparency alone also renews the
        // row. A member without a colour adds an empty part.
        shown.push_back({QStringList{"member", QString::number(member.userId), name, memberCaption(member),
                                     colour ? colour->name(QColor::HexArgb) : QString()}.join(QChar('\n')),
                         [this, member](QWidget* parent) { return memberRow(member, parent); }});
    }
    // The last callback is empty because a row that changed has a new key and is made anew,
    // leaving nothing to update in a kept one.
    rows_->setItems(shown, [](const ShownRow& row) { return row.key; },
                    [this](const ShownRow& row) { return row.make(rows_); }, [](QWidget*, const ShownRow&) {});

    // The buttons sit outside the keyed list and live as long as the page's column, so their state
    // is set afresh each time.
    add_->setVisible(rights.add);
    add_->setEnabled(!busy_);
    leave_->setVisible(rights.leave);
    // A spacer cannot be hidden like a widget, so its height goes to 0 when there is no delete
    // button. Qt applies changeSize() only once the layout is invalidated, hence the next line.
    deleteGap_->changeSize(0, rights.deleteGroup ? Theme::of(this).metrics.spacing.s : 0);
    frame_->bodyLayout()->invalidate();
    delete_->setVisible(rights.deleteGroup);
    delete_->setEnabled(!busy_);
    frame_->showContent();
}

void GroupInfoPage::buildColumn() {
    const StyleMetrics& metrics = Theme::of(this).metrics;
    QVBoxLayout* column = frame_->bodyLayout();
    QWidget* body = frame_->body();
    rows_ = new KeyedRowList(body);
    // The list is a single item in the column; taking over the column's spacing makes its rows
    // stand as far apart as the items around it.
    rows_->layout()->setSpacing(column->spacing());
    column->addWidget(rows_);
    add_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add people"), QStringLiteral("person_add"), body);
    connect(add_, &QPushButton::clicked, this, [this] { run([this] { return invite(); }); });
    column->addWidget(add_);
    column->addSpacing(metrics.spacing.l);
    leave_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Leave the group"), QStringLiteral("logout"), body);
    connect(leave_, &QPushButton::clicked, this, [this] { run([this] { return leave(); }); });
    column->addWidget(leave_);
    // Starts with no height, and redraw() opens it when deleting is allowed. The layout owns the
    // spacer, so it is not deleted by hand.
    deleteGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(deleteGap_);
    delete_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Delete the group"), QStringLiteral("delete"), body);
    QPalette red = delete_->palette();
    red.setColor(QPalette::ButtonText, FixedRoles::actions.remove);
    delete_->setPalette(red);
    connect(delete_, &QPushButton::clicked, this, [this] { run([this] { return deleteGroup(); }); });
    column->addWidget(delete_);
    column->addStretch();
}

// Reads info_ without a test, so it may be called only once a group is loaded. redraw() is the
// caller and has checked that.
QWidget* GroupInfoPage::header(const GroupRights& rights, QWidget* parent) {
    const GroupInfo& group = *info_;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->addWidget(new VeltoIconCircle(QStringLiteral("group"), palette().color(QPalette::Highlight), 48, {}, row));
    auto* words = new QVBoxLayout;
    words->addWidget(new VeltoNameText(group.name, std::nullopt, std::nullopt, row));
    words->addWidget(new QLabel(standing(group), row));
    line->addLayout(words, 1);
    if (rights.rename) {
        auto* renaming = new VeltoToolButton(QStringLiteral("edit"), QStringLiteral("Rename"), [this] {
            run([this] { return rename(); });
        }, row);
        renaming->setEnabled(!busy_);
        line->addWidget(renaming);
    }
    return row;
}

QWidget* GroupInfoPage::memberRow(const GroupMember& member, QWidget* parent) {
    const bool mine = member.userId == engine_.me();
    const QString name = groupMemberName(member.userId, engine_);
    VeltoMenuItem item{.leading = [member, name](QWidget* parent) { return picture(member.userId, name, parent); },
                       .title = name,
                       .subtitle = memberCaption(member),
                       .popsWithValue = false};
    // The user's own row gets no tap action, so memberMenu() is not opened for oneself. The member
    // is captured by value because a reload replaces info_ and its list.
    if (!mine) item.onTap = [this, member] { startOwnedTask(this, QStringLiteral("group info"), [this, member] { return memberMenu(member); }); };
    const qint64 userId = member.userId;
    item.trailing = [userId](QWidget* parent) { return new BlockedBadge(BlockedMembers::instance(), userId, {}, parent); };
    auto* row = new VeltoMenuTile(std::move(item), {}, parent);
    // The badge follows blocks live; the row is read with it, as the chats list reads its rows.
    const auto readName = [row, name, userId] {
        const QString blocked = ListedPictures::blockedWords(BlockedMembers::instance(), userId);
        row->setAccessibleName(blocked.isEmpty() ? name : name + QStringLiteral(", ") + blocked);
    };
    // With the row as context, Qt drops the connection when the row is destroyed, so the captured
    // pointer is not used after that. The name can be captured once, because a changed name makes
    // a new row.
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, row, readName);
    // The signal covers later changes only; this call sets the first accessible name.
    readName();
    if (std::optional<QColor> colour = colourOf(this, member.userId, engine_)) {
        QPalette named = row->palette();
        named.setColor(QPalette::WindowText, *colour);
        row->setPalette(named);
    }
    return row;
}

// The order here is the order of the menu. Before the group is loaded only the profile can be
// offered, as the other choices need rights.
std::vector<QString> GroupInfoPage::memberChoices(const GroupMember& member) const {
    std::vector<QString> values;
    if (RouteRegistry::has(appRoutes::member)) values.push_back(QStringLiteral("profile"));
    if (!info_) return values;
    const GroupRights rights = GroupRights::of(*info_, myStatus());
    const bool invited = member.status == QLatin1String("invited");
    const bool admin = member.role == QLatin1String("admin");
    if (!invited) values.push_back(QStringLiteral("chat"));
    // Any holder of makeAdmin may raise a plain member, but only the owner may take the role away,
    // and not from a member who is the owner. So an admin who is not the owner gets no "admin"
    // choice on another admin.
    if (!invited && ((!admin && rights.makeAdmin) || (admin && !member.owner && rights.owner)))
        values.push_back(QStringLiteral("admin"));
    if (!invited && rights.owner) values.push_back(QStringLiteral("owner"));
    // Offered for invited members too, where the menu words it as withdrawing the invitation.
    if (rights.owner) values.push_back(QStringLiteral("remove"));
    return values;
}

// Takes the member by value, since the coroutine waits for the menu and a reload may meanwhile
// replace the list it came from.
QCoro::Task<> GroupInfoPage::memberMenu(GroupMember member) {
    const QString name = groupMemberName(member.userId, engine_);
    ShowMenuSheet menu;
    menu.leading = [member, name](QWidget* parent) { return picture(member.userId, name, parent); };
    menu.title = name;
    menu.titleColour = colourOf(this, member.userId, engine_);
    for (const QString& value : memberChoices(member)) {
        if (value == QLatin1String("profile"))
            menu.items.push_back({.icon = "account_circle", .colour = FixedRoles::actions.person, .title = "View profile", .value = value});
        else if (value == QLatin1String("chat"))
            menu.items.push_back({.icon = "chat", .colour = FixedRoles::actions.chat, .title = QStringLiteral("Chat with ") + name, .value = value});
        else if (value == QLatin1String("admin"))
            menu.items.push_back({.icon = "admin_panel_settings", .colour = FixedRoles::actions.manage,
                                  .title = member.role == QLatin1String("admin") ? QStringLiteral("No longer an admin") : QStringLiteral("Make admin"),
                                  .value = value});
        else if (value == QLatin1String("owner"))
            menu.items.push_back({.icon = "badge", .colour = FixedRoles::actions.manage, .title = "Make owner", .value = value});
        else if (value == QLatin1String("remove"))
            menu.items.push_back({.icon = "remove_circle_outline", .colour = FixedRoles::actions.remove,
                                  .title = member.status == QLatin1String("invited") ? QStringLiteral("Withdraw the invitation")
                                                                                     : QStringLiteral("Remove from the group"),
                                  .value = value, .destructive = true});
    }
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> chosen = co_await asking;
    // No choice means the menu was closed, and nothing happens.
    if (!chosen) co_return;
    auto choosing = guarded(this, choose(member, *chosen));
    co_await choosing;
}

QCoro::Task<> GroupInfoPage::choose(GroupMember member, QString value) {
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const qint64 userId = member.userId;
    if (value == QLatin1String("profile")) {
        appRoutes::start(this, appRoutes::member, appRoutes::memberOf(userId));
    } else if (value == QLatin1String("chat")) {
        // Hands the conversation's key back as the page's result instead of opening the chat here.
        Navigator::close(this, QVariant(Conversation::keyFor(userId)));
    } else if (value == QLatin1String("admin")) {
        // The choice is a toggle: role "admin" gives false, any other role gives true. This uses
        // the same test as the menu title, so the words and the action agree.
        const bool on = member.role != QLatin1String("admin");
        // Captures the engine and plain ids but not the page, so the work itself does not touch
        // the widget. The other guarded actions are built the same way.
        Work setting = [&engine, id, userId, on]() -> QCoro::Task<> {
            const GroupInfo answer = co_await engine.groups().setAdmin(id, userId, on);
            engine.memberGroups().apply(answer);
        };
        auto changing = guarded(this, guard(std::move(setting)));
        co_await changing;
    } else if (value == QLatin1String("owner")) {
        auto transferring = guarded(this, transfer(member));
        co_await transferring;
    } else if (value == QLatin1String("remove")) {
        // There is no returned group to apply here; the member goes from the page through the
        // reload in guard().
        Work removing = [&engine, id, userId]() -> QCoro::Task<> { co_await engine.groups().remove(id, userId); };
        auto changing = guarded(this, guard(std::move(removing)));
        co_await changing;
    }
}

// Does not set busy_. The page stays usable while a dialog is open, and busy starts only when
// guard() gets the confirmed work.
void GroupInfoPage::run(Work work) {
    startOwnedTask(this, QStringLiteral("group info"), std::move(work));
}

// Returns without a word when another action is running. The flag is set before the first await,
// and the redraw right after it disables the controls that depend on it.
QCoro::Task<> GroupInfoPage::guard(Work action, QString done) {
    if (busy_) co_return;
    busy_ = true;
    redraw();
    QString said = done;
    try {
        auto working = guarded(this, action());
        co_await working;
    } catch (const std::exception& error) {
        said = groupFailure(error);
    }
    // Reloads even after a failure, so the page shows the group as the service has it. busy_ is
    // still set, so the redraw inside read() keeps the controls disabled; that is why a second
    // redraw follows once it is cleared.
    auto reading = guarded(this, read());
    co_await reading;
    busy_ = false;
    redraw();
    if (!said.isEmpty()) NotificationBar::show(this, said);
}

QCoro::Task<> GroupInfoPage::transfer(GroupMember member) {
    // Read once before the question, so the question and the closing banner use the same name.
    const QString name = groupMemberName(member.userId, engine_);
    auto asking = veltoConfirm(this, QStringLiteral("Make ") + name + QStringLiteral(" the owner?"),
        {.words = QStringLiteral("There is one owner. ") + name +
                  QStringLiteral(" can then remove people, take admin away and delete the group. You stay an admin."),
         .confirmLabel = QStringLiteral("Make owner")});
    auto confirming = guarded(this, std::move(asking));
    const bool sure = co_await confirming;
    if (!sure) co_return;
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const qint64 userId = member.userId;
    Work transferring = [&engine, id, userId]() -> QCoro::Task<> {
        const GroupInfo answer = co_await engine.groups().transfer(id, userId);
        engine.memberGroups().apply(answer);
    };
    const QString done = name + QStringLiteral(" is now the owner.");
    auto changing = guarded(this, guard(std::move(transferring), done));
    co_await changing;
}

QCoro::Task<> GroupInfoPage::invite() {
    // Covers everyone in the details, those only invited included. It reads info_ directly, which
    // holds because the button that leads here is built after the first load.
    QSet<qint64> listed;
    for (const GroupMember& member : info_->members) listed.insert(member.userId);
    auto asking = guarded(this, askInvitees(this, listed));
    const std::optional<QList<Json>> invitees = co_await asking;
    if (!invitees || invitees->isEmpty()) co_return;
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const QList<Json> members = *invitees;
    Work inviting = [&engine, id, members]() -> QCoro::Task<> {
        const GroupInfo answer = co_await engine.groups().invite(id, members);
        engine.memberGroups().apply(answer);
    };
    const QString done = QStringLiteral("Invited. They join when they accept.");
    auto changing = guarded(this, guard(std::move(inviting), done));
    co_await changing;
}

QCoro::Task<> GroupInfoPage::setWelcome() {
    auto asking = guarded(this, askGroupWelcome(this, info_->welcome));
    const std::optional<QString> answer = co_await asking;
    // No answer and an empty answer differ: the first means the dialog was given up and changes
    // nothing, the second is saved as an empty welcome.
    if (!answer) co_return;
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const QString welcome = *answer;
    Work saving = [&engine, id, welcome]() -> QCoro::Task<> {
        // The kind is passed as nullopt, and setKind() does the reverse, so each call carries only
        // the setting it is about.
        const GroupInfo answer = co_await engine.groups().setSettings(id, std::nullopt, welcome);
        engine.memberGroups().apply(answer);
    };
    const QString done = welcome.isEmpty() ? QStringLiteral("No welcome message.") : QStringLiteral("Welcome saved.");
    auto changing = guarded(this, guard(std::move(saving), done));
    co_await changing;
}

QCoro::Task<> GroupInfoPage::setKind() {
    // An empty kind counts as open, so picking open for such a group is seen as no change and
    // sends nothing.
    const QString current = info_->kind.isEmpty() ? GroupKind::open : info_->kind;
    auto asking = guarded(this, askGroupKind(this, current));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen || *chosen == current) co_return;
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const QString kind = *chosen;
    Work saving = [&engine, id, kind]() -> QCoro::Task<> {
        const GroupInfo answer = co_await engine.groups().setSettings(id, kind, std::nullopt);
        engine.memberGroups().apply(answer);
    };
    const QString done = QStringLiteral("Now ") + groupKindWords(kind).description + QLatin1Char('.');
    auto changing = guarded(this, guard(std::move(saving), done));
    co_await changing;
}

QCoro::Task<> GroupInfoPage::rename() {
    auto asking = askText(this, QStringLiteral("Rename the group"),
        {.initial = info_->name, .okLabel = QStringLiteral("Save"), .kind = VeltoTextKind::name, .maxLength = 100});
    auto answering = guarded(this, std::move(asking));
    const std::optional<QString> answer = co_await answering;
    if (!answer) co_return;
    VeltoChat& engine = engine_;
    const qint64 id = groupId_;
    const QString name = *answer;
    Work renaming = [&engine, id, name]() -> QCoro::Task<> {
        const GroupInfo answer = co_await engine.groups().rename(id, name);
        engine.memberGroups().apply(answer);
    };
    // No success words are passed: the reload puts the new name in the title and header, and only
    // a failure shows a banner.
    auto changing = guarded(this, guard(std::move(renaming)));
    co_await changing;
}

QCoro::Task<> GroupInfoPage::leave() {
    auto asking = veltoConfirm(this, QStringLiteral("Leave the group?"),
        {.words = QStringLiteral("You stop getting its messages. Someone in it can invite you again."),
         .confirmLabel = QStringLiteral("Leave"), .destructive = true});
    auto confirming = guarded(this, std::move(asking));
    const bool sure = co_await confirming;
    if (!sure) co_return;
    // Not run through guard(), whose reload would ask for a group the member has just left.
    // Success closes the page without a result; a failure leaves it open with a banner.
    try {
        auto leaving = guarded(this, engine_.memberGroups().leave(groupId_));
        co_await leaving;
        Navigator::close(this);
    } catch (const std::exception& error) {
        NotificationBar::show(this, groupFailure(error));
    }
}

QCoro::Task<> GroupInfoPage::deleteGroup() {
    auto asking = veltoConfirm(this, QStringLiteral("Delete the group?"),
        {.words = QStringLiteral("It ends for everyone in it. Each of you keeps the messages already on your phone."),
         .confirmLabel = QStringLiteral("Delete"), .destructive = true});
    auto confirming = guarded(this, std::move(asking));
    const bool sure = co_await confirming;
    if (!sure) co_return;
    // Same shape as leave(): the page closes only after the deletion has gone through, so a
    // failure can still be shown on it.
    try {
        auto deleting = guarded(this, engine_.memberGroups().remove(groupId_));
        co_await deleting;
        Navigator::close(this);
    } catch (const std::exception& error) {
        NotificationBar::show(this, groupFailure(error));
    }
}

}  // namespace velto
