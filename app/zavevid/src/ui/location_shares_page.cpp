#include "zavevid/src/ui/location_shares_page.h"

#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "members/src/member_profiles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/pick_zavevid.h"
#include "zavevid/src/ui/who_can_see_parts.h"
#include "zavevid/src/velto_circles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString kSomeMember = QStringLiteral("A Velto member");
const QString kTitle = QStringLiteral("Who can see my location");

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
        const auto& account = VeltoAccount::instance().account();
        options.token = account ? account->deviceToken : QString();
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

LocationWhoRow::LocationWhoRow(MutualLocations& locations, QWidget* parent) : QWidget(parent), locations_(locations) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    row_ = whoCanSeeRow(QStringLiteral("location_on"), kTitle, subtitle(), this);
    row_->setOnTap([this] { mouseReleaseEvent(nullptr); });
    layout->addWidget(row_);
    connect(&locations_, &MutualLocations::changed, this, &LocationWhoRow::update);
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

void LocationWhoRow::update() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* fresh = whoCanSeeRow(QStringLiteral("location_on"), kTitle, subtitle(), this);
    fresh->setOnTap([this] { mouseReleaseEvent(nullptr); });
    layout->replaceWidget(row_, fresh);
    row_->deleteLater();
    row_ = fresh;
}

void LocationWhoRow::mouseReleaseEvent(QMouseEvent*) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    navigator->open(PageRoute::of([] { return new LocationSharesPage; },
                                  RouteSettings{QStringLiteral("who can see my location"), {}}));
}

void LocationWhoRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        return mouseReleaseEvent(nullptr);
    QWidget::keyPressEvent(event);
}

// --- the page ---------------------------------------------------------------------------------

LocationSharesPage::LocationSharesPage(MutualLocations& locations, VeltoCircles& circles, NameOf nameOf, QWidget* parent)
    : QWidget(parent), locations_(locations), circles_(circles), nameFor_(std::move(nameOf)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(kTitle, this);
    outer->addWidget(frame);
    frame->setTitleBar(new VeltoAppBar(
        {.title = kTitle, .actions = {new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, frame)}},
        frame));
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, &LocationSharesPage::reload);
    column_ = frame->bodyLayout();
    connect(&locations_, &MutualLocations::changed, this, &LocationSharesPage::rebuild);
    reload();
    rebuild();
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
    auto naming = nameFor_(userId);
    const QString name = co_await guarded(this, std::move(naming));
    names_.insert(userId, name);
    rebuild();
}

// The old content goes later: the button that was pressed may still be telling of it.
void LocationSharesPage::rebuild() {
    if (content_) {
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = new QWidget(column_->parentWidget());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    const Theme& theme = Theme::of(this);
    auto* share = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Share with a friend"),
                                  QStringLiteral("person_add"), content_);
    connect(share, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("share location"), [this] { return shareWithFriends(); }); });
    column->addWidget(share, 0, Qt::AlignLeft);
    const auto button = [this](const QString& label, bool filled, std::function<void()> press) -> QWidget* {
        auto* made = new VeltoButton(filled ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined, label, {});
        connect(made, &QPushButton::clicked, this, press);
        return made;
    };
    const auto runLater = [this](qint64 id, bool agree, QString success) {
        return [this, id, agree, success] {
            startOwnedTask(this, QStringLiteral("location"), [this, id, agree, success] { return run(id, agree, success); });
        };
    };
    if (!locations_.askedBy().isEmpty()) {
        column->addWidget(headingLabel(QStringLiteral("Asking to share with you"), content_));
        for (qint64 id : ascending(locations_.askedBy())) {
            column->addWidget(personCard(id, {button(QStringLiteral("Turn down"), false, runLater(id, false, QStringLiteral("Turned down"))),
                                              button(QStringLiteral("Share both ways"), true,
                                                     runLater(id, true, QStringLiteral("Sharing with ") + nameOf(id) + QStringLiteral(", both ways")))},
                                         content_));
        }
    }
    column->addWidget(headingLabel(QStringLiteral("Sharing both ways"), content_));
    if (locations_.sharing().isEmpty()) {
        column->addWidget(new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("location_off"), 24, theme.scheme.outline),
                                                   .title = QStringLiteral("Nobody")},
                                      content_));
    }
    for (qint64 id : ascending(locations_.sharing())) {
        column->addWidget(personCard(id, {button(QStringLiteral("Stop sharing"), false, [this, id] {
                                         startOwnedTask(this, QStringLiteral("location"), [this, id] { return confirmStop(id); });
                                     })},
                                     content_));
    }
    if (!locations_.asked().isEmpty()) {
        column->addWidget(headingLabel(QStringLiteral("Waiting for them to say yes"), content_));
        for (qint64 id : ascending(locations_.asked())) {
            column->addWidget(personCard(
                id, {button(QStringLiteral("Cancel"), false, runLater(id, false, QStringLiteral("Asking ") + nameOf(id) + QStringLiteral(" no longer")))},
                content_));
        }
    }
    column->addWidget(
        whoCanSeeNote(QStringLiteral("Always both ways, once they say yes. Stopping here or in the chat stops both."), content_));
    column->addStretch();
    column_->addWidget(content_);
    content_->show();
}

QWidget* LocationSharesPage::personCard(qint64 userId, QList<QWidget*> buttons, QWidget* parent) {
    if (!names_.contains(userId)) {
        names_.insert(userId, QStringLiteral("…"));
        startOwnedTask(this, QStringLiteral("member name"), [this, userId] { return fetchName(userId); });
    }
    const Theme& theme = Theme::of(this);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    const QString name = nameOf(userId);
    column->addWidget(sharedWithRow(this, userId, name, inner));
    auto* actions = new QHBoxLayout();
    actions->addStretch();
    if (running_.contains(userId)) {
        for (QWidget* unused : buttons) delete unused;
        auto* dot = new BusySpinner(18, 2, theme.scheme.primary, inner);
        dot->setAccessibleName(QStringLiteral("Working"));
        actions->addWidget(dot);
    } else {
        for (QWidget* each : buttons) actions->addWidget(each);
    }
    column->addLayout(actions);
    return new VeltoCard(inner, QMargins(12, 8, 12, 8), QMargins(0, 0, 0, 8), parent);
}

QCoro::Task<> LocationSharesPage::run(qint64 userId, bool agree, QString success) {
    running_.insert(userId);
    rebuild();
    QPointer<LocationSharesPage> self(this);
    auto running = runLocationAction(this, locations_, userId, agree, nameOf(userId), std::move(success));
    const std::optional<QString> said = co_await running;
    if (!self || !said) co_return;
    NotificationBar::show(this, *said);
    running_.remove(userId);
    rebuild();
}

QCoro::Task<> LocationSharesPage::confirmStop(qint64 userId) {
    const QString name = nameOf(userId);
    VeltoConfirmParts parts;
    parts.destructive = true;
    parts.icon = QStringLiteral("location_off");
    parts.words = QStringLiteral("You both stop seeing each other's location. Either of you can ask again from the other's profile.");
    parts.confirmLabel = QStringLiteral("Stop sharing");
    auto asking = veltoConfirm(this, QStringLiteral("Stop sharing with ") + name + QStringLiteral("?"), parts);
    const bool yes = co_await guarded(this, std::move(asking));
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
    auto picking = pickZavevid(this, QStringLiteral("Share your location with…"), options);
    const std::optional<QList<qint64>> picked = co_await guarded(this, std::move(picking));
    if (!picked) co_return;
    const QSet<qint64> chosen(picked->cbegin(), picked->cend());
    const QList<qint64> added = ascending(chosen - starting);
    const QList<qint64> removed = ascending(starting - chosen);
    startTask(QStringLiteral("circle history"),
              circles_.logFor(added, QStringLiteral("location"), QStringLiteral("Asked each to share location both ways")));
    startTask(QStringLiteral("circle history"),
              circles_.logFor(removed, QStringLiteral("location"), QStringLiteral("Stopped sharing location with each")));
    for (qint64 id : added) {
        auto naming = nameFor_(id);
        const QString name = co_await guarded(this, std::move(naming));
        names_.insert(id, name);
        auto running = run(id, true, wasAsking.contains(id) ? QStringLiteral("Sharing with ") + name + QStringLiteral(", both ways")
                                                             : QStringLiteral("Asked ") + name + QStringLiteral(" to share both ways"));
        co_await running;
    }
    for (qint64 id : removed) {
        auto naming = nameFor_(id);
        const QString name = co_await guarded(this, std::move(naming));
        names_.insert(id, name);
        auto running = run(id, false, wasSharing.contains(id) ? QStringLiteral("Stopped sharing with ") + name
                                                               : QStringLiteral("Withdrew the ask to ") + name);
        co_await running;
    }
}

}  // namespace velto
