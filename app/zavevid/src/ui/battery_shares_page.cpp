#include "zavevid/src/ui/battery_shares_page.h"

#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/location_shares_page.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/pick_zavevid.h"
#include "zavevid/src/ui/who_can_see_parts.h"
#include "zavevid/src/velto_circles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString kTitle = QStringLiteral("Who can see my battery");

ListRow* whoRow(const QString& subtitle, QWidget* parent) {
    return whoCanSeeRow(QStringLiteral("battery_std"), kTitle, subtitle, parent);
}

QCoro::Task<std::optional<QList<qint64>>> pickFriends(QWidget* context, QString title, QList<qint64> initial) {
    PickZavevidOptions options;
    options.initial = std::move(initial);
    options.mutualOnly = false;
    auto picking = pickZavevid(context, std::move(title), options);
    co_return co_await picking;
}

// "2 added · 1 no longer see it"; empty when nothing changed.
QString changedWords(qsizetype added, qsizetype removed) {
    QStringList parts;
    if (added > 0) parts.append(QString::number(added) + QStringLiteral(" added"));
    if (removed > 0) parts.append(QString::number(removed) + QStringLiteral(" no longer see it"));
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

// --- the row ----------------------------------------------------------------------------------

BatteryWhoRow::BatteryWhoRow(BatteryShares& shares, QWidget* parent) : QWidget(parent), shares_(shares) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    row_ = whoRow(subtitle(), this);
    row_->setOnTap([this] { mouseReleaseEvent(nullptr); });
    layout->addWidget(row_);
    connect(&shares_, &BatteryShares::changed, this, &BatteryWhoRow::update);
}

BatteryWhoRow::BatteryWhoRow(QWidget* parent) : BatteryWhoRow(BatteryShares::instance(), parent) {}

QString BatteryWhoRow::subtitleFor(int count) {
    if (count == 0) return QStringLiteral("Nobody");
    if (count == 1) return QStringLiteral("1 friend");
    return QString::number(count) + QStringLiteral(" friends");
}

QString BatteryWhoRow::subtitle() const { return subtitleFor(int(shares_.userIds().size())); }

void BatteryWhoRow::update() {
    auto* fresh = whoRow(subtitle(), this);
    fresh->setOnTap([this] { mouseReleaseEvent(nullptr); });
    layout()->replaceWidget(row_, fresh);
    row_->deleteLater();
    row_ = fresh;
}

void BatteryWhoRow::mouseReleaseEvent(QMouseEvent*) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    navigator->open(PageRoute::of([] { return new BatterySharesPage; }, RouteSettings{QStringLiteral("who can see my battery"), {}}));
}

void BatteryWhoRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        return mouseReleaseEvent(nullptr);
    QWidget::keyPressEvent(event);
}

// --- the page ---------------------------------------------------------------------------------

BatterySharesPage::BatterySharesPage(BatteryShares& shares, VeltoCircles& circles, NameOf nameOf, Pick pick, QWidget* parent)
    : QWidget(parent), shares_(shares), circles_(circles), nameFor_(std::move(nameOf)), pick_(std::move(pick)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(kTitle, this);
    outer->addWidget(frame);
    column_ = frame->bodyLayout();
    const QList<qint64> ids = shares_.userIds();
    listed_ = QSet<qint64>(ids.cbegin(), ids.cend());
    startOwnedTask(this, QStringLiteral("battery shares"), [this] { return loadShares(); });
    rebuild();
}

BatterySharesPage::BatterySharesPage(QWidget* parent)
    : BatterySharesPage(BatteryShares::instance(), VeltoCircles::instance(), memberNameOf, pickFriends, parent) {}

QString BatterySharesPage::nameOf(qint64 userId) const { return names_.value(userId, QStringLiteral("…")); }

QCoro::Task<> BatterySharesPage::loadShares() {
    auto loading = shares_.load();
    co_await guarded(this, std::move(loading));
    const QList<qint64> found = shares_.userIds();
    const QSet<qint64> more = QSet<qint64>(found.cbegin(), found.cend()) - listed_;
    if (more.isEmpty()) co_return;
    listed_ += more;
    rebuild();
}

QCoro::Task<> BatterySharesPage::fetchName(qint64 userId) {
    auto naming = nameFor_(userId);
    const QString name = co_await guarded(this, std::move(naming));
    names_.insert(userId, name);
    rebuild();
}

// Only the list and the names rebuild the page; each card's switches follow the shares
// themselves, so a switch keeps its focus while its change goes out. Names are asked for once
// the page stands: one that is known at once rebuilds it again.
void BatterySharesPage::rebuild() {
    QList<qint64> unnamed;
    for (qint64 id : ascending(listed_)) {
        if (names_.contains(id)) continue;
        names_.insert(id, QStringLiteral("…"));
        unnamed.append(id);
    }
    if (content_) {
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = new QWidget(column_->parentWidget());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    const Theme& theme = Theme::of(this);
    auto* share = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Share with a friend"), QStringLiteral("person_add"),
                                  content_);
    connect(share, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("share battery"), [this] { return shareWithFriends(); }); });
    column->addWidget(share, 0, Qt::AlignLeft);
    if (listed_.isEmpty()) {
        column->addWidget(new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("battery_unknown"), 24, theme.scheme.outline),
                                                   .title = QStringLiteral("Nobody sees your battery")},
                                      content_));
    }
    for (qint64 id : ascending(listed_)) column->addWidget(personCard(id, content_));
    column->addWidget(whoCanSeeNote(QStringLiteral("People you appear offline to never see it."), content_));
    column->addStretch();
    column_->addWidget(content_);
    content_->show();
    for (qint64 id : unnamed)
        startOwnedTask(this, QStringLiteral("member name"), [this, id] { return fetchName(id); });
}

QWidget* BatterySharesPage::personCard(qint64 userId, QWidget* parent) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    const QString name = nameOf(userId);
    column->addWidget(sharedWithRow(this, userId, name, inner));
    column->addWidget(new BatteryShareTile(shares_, userId, name, inner));
    return new VeltoCard(inner, QMargins(12, 8, 12, 8), QMargins(0, 0, 0, 8), parent);
}

QCoro::Task<> BatterySharesPage::shareWithFriends() {
    const QList<qint64> startingIds = shares_.userIds();
    const QSet<qint64> starting(startingIds.cbegin(), startingIds.cend());
    auto picking = pick_(this, QStringLiteral("Share your battery with…"), startingIds);
    const std::optional<QList<qint64>> picked = co_await guarded(this, std::move(picking));
    if (!picked) co_return;
    const QSet<qint64> chosen(picked->cbegin(), picked->cend());
    if (chosen == starting) co_return;
    const QList<qint64> added = ascending(chosen - starting);
    const QList<qint64> removed = ascending(starting - chosen);
    listed_ += chosen - starting;
    rebuild();
    QList<qint64> failed;
    for (qint64 id : added) {
        auto sharing = shares_.set(id, true);
        const bool shared = co_await guarded(this, std::move(sharing));
        if (!shared) failed.append(id);
    }
    for (qint64 id : removed) {
        auto stopping = shares_.set(id, false);
        const bool stopped = co_await guarded(this, std::move(stopping));
        if (!stopped) failed.append(id);
    }
    QStringList names;
    for (qint64 id : failed) {
        auto naming = nameFor_(id);
        const QString name = co_await guarded(this, std::move(naming));
        names.append(name);
    }
    startTask(QStringLiteral("circle history"), circles_.logFor(added, QStringLiteral("battery"), QStringLiteral("Shared my battery with each")));
    startTask(QStringLiteral("circle history"),
              circles_.logFor(removed, QStringLiteral("battery"), QStringLiteral("Stopped sharing my battery with each")));
    if (!names.isEmpty()) {
        NotificationBar::show(this, QStringLiteral("Could not change ") + names.join(QStringLiteral(", ")) + QStringLiteral(". Try again."));
        co_return;
    }
    NotificationBar::show(this, changedWords(added.size(), removed.size()));
}

}  // namespace velto
