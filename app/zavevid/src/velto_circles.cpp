/*
 * Holds the signed-in member's circles in memory, keeps a copy in the preferences and brings both
 * in line with the service. load() shows the kept list first and replaces it once the service
 * answers, while create(), change() and remove() wait for the service before they touch the list.
 * They all pass the new list to setList(), which sorts, announces and stores it. Circle histories
 * are fetched or sent in tasks of their own, so callers don't wait for them. accountId_ decides
 * which account's documents are used.
 */
#include "zavevid/src/velto_circles.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

constexpr std::chrono::seconds kTimeout{10};

ApiException unexpectedAnswer() {
    return ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."));
}

QList<FriendCircle> circlesFrom(const Json* value) {
    // A missing value or one that is not an array gives an empty list, and an entry that can't be
    // read is left out without losing the others.
    QList<FriendCircle> list;
    if (!value || !value->is_array()) return list;
    for (const Json& entry : *value) {
        if (auto circle = FriendCircle::fromJson(entry)) list.append(std::move(*circle));
    }
    return list;
}

}  // namespace

VeltoCircles::VeltoCircles(VeltoAccount& account, Preferences& prefs, std::unique_ptr<ApiClient> api)
    : account_(account), prefs_(prefs), api_(std::move(api)) {}

VeltoCircles::~VeltoCircles() = default;

VeltoCircles& VeltoCircles::instance() {
    // Made on first use and held by a pointer that is not deleted, so its destructor does not run
    // at exit.
    static VeltoCircles* shared =
        new VeltoCircles(VeltoAccount::instance(), Preferences::instance(), std::make_unique<ApiClient>(kTimeout));
    return *shared;
}

qint64 VeltoCircles::signedInId() const { return account_.signedIn() ? account_.account()->userId : 0; }

QString VeltoCircles::token() const { return account_.deviceToken(); }

// Uses the account that load() last took up, not the one signed in at this moment, so the
// documents match the list in memory.
QString VeltoCircles::documentKey(const QString& name) const { return KeptJson::accountKey(accountId_, name); }

std::optional<FriendCircle> VeltoCircles::byId(qint64 circleId) const {
    for (const FriendCircle& circle : list_) {
        if (circle.id == circleId) return circle;
    }
    return std::nullopt;
}

QList<FriendCircle> VeltoCircles::circlesIn(const QSet<qint64>& people) const {
    QList<FriendCircle> found;
    for (const FriendCircle& circle : list_) {
        // all_of is true for an empty circle, which would then be found for any set of people.
        // With people 1, 2 and 3, a circle of 1 and 2 is found and one of 3 and 4 is not.
        if (circle.members.isEmpty()) continue;
        const bool allIn = std::all_of(circle.members.cbegin(), circle.members.cend(),
                                       [&](qint64 member) { return people.contains(member); });
        if (allIn) found.append(circle);
    }
    return found;
}

void VeltoCircles::setList(QList<FriendCircle> list, bool keep) {
    std::stable_sort(list.begin(), list.end(), [](const FriendCircle& a, const FriendCircle& b) {
        return a.name.toLower() < b.name.toLower();
    });
    list_ = std::move(list);
    emit changed();
    // load() passes false for a list it has just read from the preferences, which need not be
    // written back. Without an account there is no document to write to, so the list is announced
    // but not stored.
    if (!keep || accountId_ <= 0) return;
    Json kept = Json::array();
    for (const FriendCircle& circle : list_) kept.push_back(circle.toJson());
    KeptJson::write(prefs_, documentKey(QStringLiteral("circles")), kept);
}

QCoro::Task<> VeltoCircles::load() {
    const qint64 id = signedInId();
    if (id <= 0) co_return;
    QPointer<VeltoCircles> self(this);
    // Runs when the account differs from the last one loaded. Loading the same account again keeps
    // the list and events in memory until the service answers.
    if (id != accountId_) {
        accountId_ = id;
        events_.clear();
        const std::optional<Json> kept = KeptJson::read(prefs_, documentKey(QStringLiteral("circles")));
        if (kept && kept->is_array()) setList(circlesFrom(&*kept), false);
    }
    try {
        ApiClient::GetOptions options;
        options.token = token();
        const Json answer = co_await api_->get(QStringLiteral("/api/circles"), options);
        // The member may have signed out or changed account during the request. An answer asked
        // for by account 7 must not fill the list of account 9 or be stored under its key.
        if (!self || accountId_ != id) co_return;
        setList(circlesFrom(json::member(answer, "circles")));
    } catch (const std::exception& failure) {
        if (!self) co_return;
        // A failed request is just logged, so the list already there stays and pending events are
        // still looked for below.
        debugLine(QStringLiteral("circles: ") + QString::fromUtf8(failure.what()));
    }
    // Works on a copy, so the loop does not depend on list_ staying the same while tasks are
    // started.
    const QList<FriendCircle> circles = list_;
    for (const FriendCircle& circle : circles) {
        const QList<CircleEvent> events = readEvents(circle.id);
        const bool anyPending =
            std::any_of(events.cbegin(), events.cend(), [](const CircleEvent& event) { return event.pending(); });
        if (anyPending) startTask(QStringLiteral("circle history"), sendPending(circle.id));
    }
}

QCoro::Task<FriendCircle> VeltoCircles::create(QString name, QList<qint64> members) {
    QPointer<VeltoCircles> self(this);
    ApiClient::PostOptions options;
    options.token = token();
    const Json body{{"name", name.trimmed().toStdString()}, {"members", circleJson::idsJson(members)}};
    const Json answer = co_await api_->post(QStringLiteral("/api/circles"), body, options);
    std::optional<FriendCircle> made = FriendCircle::fromJson(answer);
    if (!made) throw unexpectedAnswer();
    // The circle exists on the service by now, so the caller still gets it even if this object is
    // gone and there is no list to add it to.
    if (!self) co_return *made;
    // A local event gives the new circle a history at once, before refreshEvents() has run. Its
    // time is the service's creation time, or the present time if the answer has none.
    CircleEvent created;
    created.id = CircleEvent::kLocal;
    created.kind = QStringLiteral("created");
    if (!made->members.isEmpty()) created.data = Json{{"members", circleJson::idsJson(made->members)}};
    created.at = made->createdAt.value_or(Clock::nowLocal());
    events_.insert(made->id, {created});
    QList<FriendCircle> list = list_;
    list.append(*made);
    setList(std::move(list));
    startTask(QStringLiteral("circle history"), refreshEvents(made->id));
    co_return *made;
}

QCoro::Task<FriendCircle> VeltoCircles::change(qint64 circleId, std::optional<QString> name,
                                               std::optional<QList<qint64>> members) {
    Json body = Json::object();
    // Just the fields that were given go into the body, so a change of name from "Old" to " New "
    // sends the name "New" and no members.
    if (name) body["name"] = name->trimmed().toStdString();
    if (members) body["members"] = circleJson::idsJson(*members);
    auto sending = api_->send(QStringLiteral("PUT"), QStringLiteral("/api/circles/%1").arg(circleId), body, token());
    Json answer = co_await sending;
    auto applying = applyChange(circleId, std::move(answer));
    const FriendCircle circle = co_await applying;
    co_return circle;
}

QCoro::Task<FriendCircle> VeltoCircles::applyChange(qint64 circleId, Json answer) {
    std::optional<FriendCircle> circle = FriendCircle::fromJson(answer);
    if (!circle) throw unexpectedAnswer();
    QList<FriendCircle> list = list_;
    for (FriendCircle& entry : list) {
        if (entry.id != circleId) continue;
        // The entry's last event is carried over the replacement, since refreshThenSetLast() works
        // it out later and may find none. If no entry has this id, the list keeps its circles and
        // the caller still gets the answer.
        const std::optional<CircleEvent> last = entry.lastEvent;
        entry = *circle;
        entry.lastEvent = last;
        break;
    }
    setList(std::move(list));
    startTask(QStringLiteral("circle history"), refreshThenSetLast(circleId));
    co_return *circle;
}

QCoro::Task<> VeltoCircles::refreshThenSetLast(qint64 circleId) {
    QPointer<VeltoCircles> self(this);
    auto refreshing = refreshEvents(circleId);
    co_await refreshing;
    if (!self) co_return;
    const QList<CircleEvent> events = events_.value(circleId);
    // An empty history leaves the last event that applyChange() carried over.
    if (!events.isEmpty()) setLast(circleId, events.last());
}

QCoro::Task<> VeltoCircles::remove(qint64 circleId) {
    QPointer<VeltoCircles> self(this);
    auto deleting = api_->sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/circles/%1").arg(circleId), token());
    // The service goes first: if the request throws, the lines below don't run and the circle
    // keeps its place, events and picture.
    co_await deleting;
    if (!self) co_return;
    events_.remove(circleId);
    pictures_.remove(circleId);
    if (accountId_ > 0) {
        KeptJson::write(prefs_, documentKey(QStringLiteral("circle_events_%1").arg(circleId)), std::nullopt);
        KeptJson::write(prefs_, documentKey(QStringLiteral("circle_picture_%1").arg(circleId)), std::nullopt);
    }
    QList<FriendCircle> list = list_;
    list.removeIf([circleId](const FriendCircle& circle) { return circle.id == circleId; });
    setList(std::move(list));
}

// Forgets what is in memory but leaves the stored documents alone. With accountId_ at 0, the next
// load() for a signed-in member takes the account up afresh and reads its kept list again, and an
// answer still on its way to load() is dropped.
void VeltoCircles::clear() {
    list_.clear();
    events_.clear();
    pictures_.clear();
    pictureAsked_.clear();
    accountId_ = 0;
    emit changed();
}

}  // namespace velto
