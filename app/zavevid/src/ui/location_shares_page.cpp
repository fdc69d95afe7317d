#include "zavevid/src/ui/location_shares_page.h"

#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "members/src/member_profiles.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/pick_zavevid.h"
#include "zavevid/src/ui/who_can_see_parts.h"
#include "zavevid/src/velto_circles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString kSomeMember = QStringLiteral("A Velto member");
const QString kLocationSharesTitle = QStringLiteral("Who can see my location");

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    const Theme& theme = Theme::of(parent);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(label);
    return label;
}

}  // namespace

QCoro::Task<QString> memberNameOf(qint64 userId) {
    try {
        auto keeping = MemberProfiles::instance().kept(userId);
        const std::optional<MemberProfile> kept = co_await keeping;
        if (kept) co_return kept->shown();
        ApiClient api;
        ApiClient::GetOptions options;
        options.token = VeltoAccount::instance().deviceToken();
        const Json answer = co_await api.get(QStringLiteral("/api/users/%1/profile").arg(userId), options);
        const MemberProfile profile = MemberProfile::fromJson(answer, userId);
        auto remembering = MemberProfiles::instance().remember(profile);
        co_await remembering;
        co_return profile.shown();
    } catch (const std::exception&) {
        co_return kSomeMember;
    }
}

// --- the row ----------------------------------------------------------------------------------

LocationWhoRow::LocationWhoRow(MutualLocations& locations, QWidget* parent) : Pressable(parent, [this] { openPage(); }), locations_(locations) {
    setAccessibleName(kLocationSharesTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    row_ = whoCanSeeRow(QStringLiteral("location_on"), kLocationSharesTitle, subtitle(), this);
    row_->setOnTap([this] { openPage(); });
    layout->addWidget(row_);
    bindTo(this, &locations_, &MutualLocations::changed, [this] { setWhoCanSeeSubtitle(row_, subtitle()); });
}

LocationWhoRow::LocationWhoRow(QWidget* parent) : LocationWhoRow(MutualLocations::instance(), parent) {}

QString LocationWhoRow::subtitleFor(int bothWays, int asking) {
    QString text = bothWays == 0   ? QStringLiteral("Nobody")
                   : bothWays == 1 ? QStringLiteral("1 friend, both ways")
                                   : QString::number(bothWays) + QStringLiteral(" friends, both ways");
    if (asking > 0) text += QStringLiteral(" · ") + QString::number(asking) + QStringLiteral(" asking you");
    return text;
}

QString LocationWhoRow::subtitle() const {
    return subtitleFor(int(locations_.sharing().size()), int(locations_.askedBy().size()));
}

void LocationWhoRow::openPage() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    navigator->open(PageRoute::of([] { return new LocationSharesPage; },
                                  RouteSettings{QStringLiteral("who can see my location"), {}}));
}

// --- the page ---------------------------------------------------------------------------------

LocationSharesPage::LocationSharesPage(MutualLocations& locations, VeltoCircles& circles, NameOf nameOf, QWidget* parent)
    : QWidget(parent), locations_(locations), circles_(circles), nameFor_(std::move(nameOf)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(kLocationSharesTitle, this);
    outer->addWidget(frame);
    frame->setTitleBar(new VeltoAppBar(
        {.title = kLocationSharesTitle, .actions = {new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, frame)}},
        frame));
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, &LocationSharesPage::reload);
    auto* content = new QWidget(frame->body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* share = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Share with a friend"),
                                  QStringLiteral("person_add"), content);
    connect(share, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("share location"), [this] { return shareWithFriends(); }); });
    column->addWidget(share, 0, Qt::AlignLeft);
    people_ = new KeyedRowList(content);
    people_->setSpacing(column->spacing());
    column->addWidget(people_);
    column->addWidget(
        whoCanSeeNote(QStringLiteral("Always both ways, once they say yes. Stopping here or in the chat stops both."), content));
    column->addStretch();
    frame->bodyLayout()->addWidget(content);
    bindTo(this, &locations_, &MutualLocations::changed, [this] { showShares(); });
    reload();
}

void LocationSharesPage::reload() {
    startTask(QStringLiteral("mutual locations"), [](MutualLocations& held) -> QCoro::Task<> {
        auto loading = held.load();
        co_await loading;
    }(locations_));
}

LocationSharesPage::LocationSharesPage(QWidget* parent)
    : LocationSharesPage(MutualLocations::instance(), VeltoCircles::instance(), memberNameOf, parent) {}

QString LocationSharesPage::nameOf(qint64 userId) const { return names_.value(userId, QStringLiteral("…")); }

QCoro::Task<> LocationSharesPage::fetchName(qint64 userId) {
    auto naming = guarded(this, nameFor_(userId));
    const QString name = co_await naming;
    names_.insert(userId, name);
    showShares();
}

namespace {

// The groups of the page, in the order they are shown.
enum Group { asking, sharing, asked };

// One row of the page: a group's heading, the "Nobody" row, or a person in a group.
struct SharesRow {
    QString key;
    QString heading;
    bool nobody = false;
    int group = sharing;
    qint64 userId = 0;
};

std::vector<SharesRow> sharesRows(const MutualLocations& locations) {
    std::vector<SharesRow> rows;
    const auto heading = [&rows](const QString& key, const QString& text) { rows.push_back({key, text, false, sharing, 0}); };
    const auto people = [&rows](int group, const QSet<qint64>& ids) {
        for (qint64 id : ascending(ids)) rows.push_back({QStringLiteral("%1:%2").arg(group).arg(id), {}, false, group, id});
    };
    if (!locations.askedBy().isEmpty()) {
        heading(QStringLiteral("asking"), QStringLiteral("Asking to share with you"));
        people(asking, locations.askedBy());
    }
    heading(QStringLiteral("sharing"), QStringLiteral("Sharing both ways"));
    if (locations.sharing().isEmpty()) rows.push_back({QStringLiteral("nobody"), {}, true, sharing, 0});
    people(sharing, locations.sharing());
    if (!locations.asked().isEmpty()) {
        heading(QStringLiteral("asked"), QStringLiteral("Waiting for them to say yes"));
        people(asked, locations.asked());
    }
    return rows;
}

const QString kActionsName = QStringLiteral("personActions");

// A person's buttons and, while their change goes out, the spinner in their place.
class PersonActions : public QWidget {
public:
    PersonActions(QList<QWidget*> buttons, QWidget* parent) : QWidget(parent), buttons_(std::move(buttons)) {
        setObjectName(kActionsName);
        const Theme& theme = Theme::of(parent);
        auto* actions = new QHBoxLayout(this);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addStretch();
        for (QWidget* each : std::as_const(buttons_)) actions->addWidget(each);
        spinner_ = new BusySpinner(18, 2, theme.scheme.primary, this);
        spinner_->setAccessibleName(QStringLiteral("Working"));
        actions->addWidget(spinner_);
    }
    void setRunning(bool running) {
        for (QWidget* each : std::as_const(buttons_)) each->setVisible(!running);
        spinner_->setVisible(running);
    }

private:
    QList<QWidget*> buttons_;
    BusySpinner* spinner_;
};

}  // namespace

void LocationSharesPage::showShares() {
    const std::vector<SharesRow> rows = sharesRows(locations_);
    QList<qint64> unnamed;
    for (const SharesRow& row : rows) {
        if (row.userId == 0 || names_.contains(row.userId)) continue;
        names_.insert(row.userId, QStringLiteral("…"));
        unnamed.append(row.userId);
    }
    const Theme& theme = Theme::of(this);
    people_->setItems(
        rows, [](const SharesRow& row) { return row.key; },
        [this, &theme](const SharesRow& row) -> QWidget* {
            if (!row.heading.isEmpty()) return headingLabel(row.heading, people_);
            if (row.nobody) {
                return new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("location_off"), 24, theme.scheme.outline),
                                                .title = QStringLiteral("Nobody")},
                                   people_);
            }
            return new SharedWithCard(this, row.userId, nameOf(row.userId), actionsFor(row.group, row.userId), people_);
        },
        [this](QWidget* shown, const SharesRow& row) {
            auto* card = qobject_cast<SharedWithCard*>(shown);
            if (!card) return;
            card->setName(nameOf(row.userId));
            static_cast<PersonActions*>(card->findChild<QWidget*>(kActionsName))->setRunning(running_.contains(row.userId));
        });
    for (qint64 id : unnamed)
        startOwnedTask(this, QStringLiteral("member name"), [this, id] { return fetchName(id); });
}

// The words of a done change are made when it is pressed, with the name known by then.
QWidget* LocationSharesPage::actionsFor(int group, qint64 userId) {
    const auto button = [this](const QString& label, bool filled, std::function<void()> press) -> QWidget* {
        auto* made = new VeltoButton(filled ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined, label, {});
        connect(made, &QPushButton::clicked, this, press);
        return made;
    };
    const auto runLater = [this, userId](bool agree, std::function<QString()> success) {
        return [this, userId, agree, success] {
            startOwnedTask(this, QStringLiteral("location"),
                           [this, userId, agree, said = success()] { return run(userId, agree, said); });
        };
    };
    QList<QWidget*> buttons;
    if (group == asking) {
        buttons = {button(QStringLiteral("Turn down"), false, runLater(false, [] { return QStringLiteral("Turned down"); })),
                   button(QStringLiteral("Share both ways"), true, runLater(true, [this, userId] {
                              return QStringLiteral("Sharing with ") + nameOf(userId) + QStringLiteral(", both ways");
                          }))};
    } else if (group == sharing) {
        buttons = {button(QStringLiteral("Stop sharing"), false, [this, userId] {
            startOwnedTask(this, QStringLiteral("location"), [this, userId] { return confirmStop(userId); });
        })};
    } else {
        buttons = {button(QStringLiteral("Cancel"), false, runLater(false, [this, userId] {
                              return QStringLiteral("Asking ") + nameOf(userId) + QStringLiteral(" no longer");
                          }))};
    }
    return new PersonActions(buttons, people_);
}

QCoro::Task<> LocationSharesPage::run(qint64 userId, bool agree, QString success) {
    running_.insert(userId);
    showShares();
    auto running = guarded(this, runLocationAction(this, locations_, userId, agree, nameOf(userId), std::move(success)));
    const std::optional<QString> said = co_await running;
    if (said) NotificationBar::show(this, *said);
    running_.remove(userId);
    showShares();
}

QCoro::Task<> LocationSharesPage::confirmStop(qint64 userId) {
    const QString name = nameOf(userId);
    VeltoConfirmParts parts;
    parts.destructive = true;
    parts.icon = QStringLiteral("location_off");
    parts.words = QStringLiteral("You both stop seeing each other's location. Either of you can ask again from the other's profile.");
    parts.confirmLabel = QStringLiteral("Stop sharing");
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Stop sharing with ") + name + QStringLiteral("?"), parts));
    const bool yes = co_await asking;
    if (!yes) co_return;
    auto running = run(userId, false, QStringLiteral("Stopped sharing with ") + name);
    co_await running;
}

QCoro::Task<> LocationSharesPage::shareWithFriends() {
    const QSet<qint64> starting = locations_.sharing() + locations_.asked();
    const QSet<qint64> wasAsking = locations_.askedBy();
    const QSet<qint64> wasSharing = locations_.sharing();
    PickZavevidOptions options;
    options.initial = ascending(starting);
    options.mutualOnly = false;
    auto picking = guarded(this, pickZavevid(this, QStringLiteral("Share your location with…"), options));
    const std::optional<QList<qint64>> picked = co_await picking;
    if (!picked) co_return;
    const QSet<qint64> chosen(picked->cbegin(), picked->cend());
    const QList<qint64> added = ascending(chosen - starting);
    const QList<qint64> removed = ascending(starting - chosen);
    startTask(QStringLiteral("circle history"),
              circles_.logFor(added, QStringLiteral("location"), QStringLiteral("Asked each to share location both ways")));
    startTask(QStringLiteral("circle history"),
              circles_.logFor(removed, QStringLiteral("location"), QStringLiteral("Stopped sharing location with each")));
    for (qint64 id : added) {
        auto naming = guarded(this, nameFor_(id));
        const QString name = co_await naming;
        names_.insert(id, name);
        auto running = run(id, true, wasAsking.contains(id) ? QStringLiteral("Sharing with ") + name + QStringLiteral(", both ways")
                                                             : QStringLiteral("Asked ") + name + QStringLiteral(" to share both ways"));
        co_await running;
    }
    for (qint64 id : removed) {
        auto naming = guarded(this, nameFor_(id));
        const QString name = co_await naming;
        names_.insert(id, name);
        auto running = run(id, false, wasSharing.contains(id) ? QStringLiteral("Stopped sharing with ") + name
                                                               : QStringLiteral("Withdrew the ask to ") + name);
        co_await running;
    }
}

}  // namespace velto
