/*
 * Shows who may see the member's battery: a row with the count, and a page with one card for each
 * person. The page keeps its own set of ids, listed_, which starts from the shares, grows after
 * loading and picking, and does not shrink while the page lives. showListed() draws the cards from
 * listed_ and names_ and starts fetching names not yet asked for, and each name that arrives calls
 * it again. shareWithFriends() compares the picked people with the current shares and sends the
 * differences one by one.
 */
#include "zavevid/src/ui/battery_shares_page.h"

#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/location_shares_page.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/pick_zavevid.h"
#include "zavevid/src/ui/who_can_see_parts.h"
#include "zavevid/src/velto_circles.h"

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

BatteryWhoRow::BatteryWhoRow(BatteryShares& shares, QWidget* parent) : Pressable(parent, [this] { openPage(); }), shares_(shares) {
    setAccessibleName(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    row_ = whoRow(subtitle(), this);
    // The inner row gets the same action as the Pressable around it, so a tap on either opens the
    // page.
    row_->setOnTap([this] { openPage(); });
    layout->addWidget(row_);
    // Keeps the count in step with the shares while the row stands, including changes made on the
    // page it opens.
    bindTo(this, &shares_, &BatteryShares::changed, [this] { setWhoCanSeeSubtitle(row_, subtitle()); });
}

BatteryWhoRow::BatteryWhoRow(QWidget* parent) : BatteryWhoRow(BatteryShares::instance(), parent) {}

QString BatteryWhoRow::subtitleFor(int count) {
    if (count == 0) return QStringLiteral("Nobody");
    if (count == 1) return QStringLiteral("1 friend");
    return QString::number(count) + QStringLiteral(" friends");
}

QString BatteryWhoRow::subtitle() const { return subtitleFor(int(shares_.userIds().size())); }

void BatteryWhoRow::openPage() {
    Navigator* navigator = Navigator::of(this);
    // A row that stands under no navigator ignores the tap.
    if (!navigator) return;
    navigator->open(PageRoute::of([] { return new BatterySharesPage; }, RouteSettings{QStringLiteral("who can see my battery"), {}}));
}

// --- the page ---------------------------------------------------------------------------------

BatterySharesPage::BatterySharesPage(BatteryShares& shares, VeltoCircles& circles, NameOf nameOf, Pick pick, QWidget* parent)
    : QWidget(parent), shares_(shares), circles_(circles), nameFor_(std::move(nameOf)), pick_(std::move(pick)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(kTitle, this);
    outer->addWidget(frame);
    auto* content = new QWidget(frame->body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const Theme& theme = Theme::of(this);
    auto* share = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Share with a friend"), QStringLiteral("person_add"),
                                  content);
    connect(share, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("share battery"), [this] { return shareWithFriends(); }); });
    column->addWidget(share, 0, Qt::AlignLeft);
    nobody_ = new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("battery_unknown"), 24, theme.scheme.outline),
                                       .title = QStringLiteral("Nobody sees your battery")},
                          content);
    column->addWidget(nobody_);
    people_ = new KeyedRowList(content);
    people_->setSpacing(column->spacing());
    column->addWidget(people_);
    column->addWidget(whoCanSeeNote(QStringLiteral("People you appear offline to never see it."), content));
    column->addStretch();
    frame->bodyLayout()->addWidget(content);
    const QList<qint64> ids = shares_.userIds();
    // Seeded from the shares already held, so the page can show cards before the load has
    // answered.
    listed_ = QSet<qint64>(ids.cbegin(), ids.cend());
    startOwnedTask(this, QStringLiteral("battery shares"), [this] { return loadShares(); });
    // Called whatever the load does: loadShares() redraws only when it finds new ids, so without
    // this call an unchanged list would not be drawn.
    showListed();
}

BatterySharesPage::BatterySharesPage(QWidget* parent)
    : BatterySharesPage(BatteryShares::instance(), VeltoCircles::instance(), memberNameOf, pickFriends, parent) {}

// The ellipsis stands in until fetchName() has stored the real name.
QString BatterySharesPage::nameOf(qint64 userId) const { return names_.value(userId, QStringLiteral("…")); }

QCoro::Task<> BatterySharesPage::loadShares() {
    auto loading = guarded(this, shares_.load());
    co_await loading;
    const QList<qint64> found = shares_.userIds();
    // Only ids not yet listed count: with 3 and 5 listed and 3, 5 and 9 loaded, 9 is added and the
    // cards are redrawn. An id missing from the loaded shares keeps its card.
    const QSet<qint64> more = QSet<qint64>(found.cbegin(), found.cend()) - listed_;
    if (more.isEmpty()) co_return;
    listed_ += more;
    showListed();
}

QCoro::Task<> BatterySharesPage::fetchName(qint64 userId) {
    auto naming = guarded(this, nameFor_(userId));
    const QString name = co_await naming;
    // Replaces the placeholder that showListed() put there, and the redraw then makes the card
    // under its new key.
    names_.insert(userId, name);
    showListed();
}

// Each card's switches follow the shares themselves, so a switch keeps its focus while its
// change goes out. Names are asked for once the cards stand: one that is known at once comes
// back here before the loop below ends.
void BatterySharesPage::showListed() {
    QList<qint64> unnamed;
    // The placeholder is stored as soon as a name is found missing, and it marks the name as asked
    // for. A call to showListed() from within fetchName() therefore does not ask for the same name
    // again.
    for (qint64 id : ascending(listed_)) {
        if (names_.contains(id)) continue;
        names_.insert(id, QStringLiteral("…"));
        unnamed.append(id);
    }
    // A QSet has no fixed order, so the ids are sorted to keep the cards in the same places from
    // one drawing to the next.
    const QList<qint64> ids = ascending(listed_);
    people_->setItems(
        std::vector<qint64>(ids.cbegin(), ids.cend()),
        // A name that arrives makes that friend's card anew: its wrapped words take their height again.
        [this](qint64 id) { return QString::number(id) + QLatin1Char('|') + nameOf(id); },
        [this](qint64 id) -> QWidget* {
            return new SharedWithCard(this, id, nameOf(id), new BatteryShareTile(shares_, id, nameOf(id), people_), people_);
        },
        [](QWidget*, qint64) {});
    nobody_->setVisible(listed_.isEmpty());
    people_->setVisible(!listed_.isEmpty());
    // Walks a local list, so a fetch that finishes at once and runs showListed() again does not
    // disturb the loop.
    for (qint64 id : unnamed)
        startOwnedTask(this, QStringLiteral("member name"), [this, id] { return fetchName(id); });
}

QCoro::Task<> BatterySharesPage::shareWithFriends() {
    const QList<qint64> startingIds = shares_.userIds();
    // The shares as they stood when the picker opened; the choice is compared with this copy even
    // if they change while it is open.
    const QSet<qint64> starting(startingIds.cbegin(), startingIds.cend());
    auto picking = guarded(this, pick_(this, QStringLiteral("Share your battery with…"), startingIds));
    const std::optional<QList<qint64>> picked = co_await picking;
    // No list at all ends here without a change. An empty list is a real choice and goes on to
    // stop every share there was.
    if (!picked) co_return;
    const QSet<qint64> chosen(picked->cbegin(), picked->cend());
    if (chosen == starting) co_return;
    // With 3 and 5 sharing before and 5 and 9 picked, 9 is added, 3 is removed and 5 is left
    // alone.
    const QList<qint64> added = ascending(chosen - starting);
    const QList<qint64> removed = ascending(starting - chosen);
    // The new people get their cards before the first request goes out. Those removed stay listed,
    // so their switches remain at hand to share again.
    listed_ += chosen - starting;
    showListed();
    QList<qint64> failed;
    // The changes go out one after another, and a refused one is noted without stopping the rest.
    for (qint64 id : added) {
        auto sharing = guarded(this, shares_.set(id, true));
        const bool shared = co_await sharing;
        if (!shared) failed.append(id);
    }
    for (qint64 id : removed) {
        auto stopping = guarded(this, shares_.set(id, false));
        const bool stopped = co_await stopping;
        if (!stopped) failed.append(id);
    }
    QStringList names;
    for (qint64 id : failed) {
        // Asked for through nameFor_ rather than read from names_, which may still hold the
        // placeholder.
        auto naming = guarded(this, nameFor_(id));
        const QString name = co_await naming;
        names.append(name);
    }
    startTask(QStringLiteral("circle history"), circles_.logFor(added, QStringLiteral("battery"), QStringLiteral("Shared my battery with each")));
    startTask(QStringLiteral("circle history"),
              circles_.logFor(removed, QStringLiteral("battery"), QStringLiteral("Stopped sharing my battery with each")));
    // If even one change failed, the banner names just those people and the counts are left out.
    if (!names.isEmpty()) {
        NotificationBar::show(this, QStringLiteral("Could not change ") + names.join(QStringLiteral(", ")) + QStringLiteral(". Try again."));
        co_return;
    }
    // Every change went through here, so the sizes of the two lists are the true counts: the
    // example above gives "1 added · 1 no longer see it".
    NotificationBar::show(this, changedWords(added.size(), removed.size()));
}

}  // namespace velto
