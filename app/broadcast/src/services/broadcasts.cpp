/*
 * Keeps the signed-in account's post lists in step with the service and sends the user's own
 * actions on posts. syncOnce fetches own, saved, friends' and routed posts and swaps the results
 * in together; refresh and sync decide when it runs and who waits for it. Actions send their
 * request and then either run a sync or put the changed post into the held lists, and emit changed
 * so that pictures and pages redraw. The lists belong to accountId_, so accountChanged must run
 * before they are used for an account, and work that waited on the network checks the account
 * again before storing. Lists are also kept on the device and restored once per account.
 */
#include "broadcast/src/services/broadcasts.h"

#include "broadcast/src/services/nearby_broadcasts.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/multipart_body.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_zavevid.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace velto {

// The name under which an account's lists are kept; restoreKept joins it with the account id to
// form the key.
const QString Broadcasts::kKept = QStringLiteral("broadcasts");
// Shown in place of the service's own message when sendForm gets status 413.
const QString Broadcasts::kTooBig = QStringLiteral("Too big to send together: at most 60 MB in one post.");

namespace {

// The one service once instance() made it; picture marks do not make it.
Broadcasts* theService = nullptr;

// The answer read as a post, else `fallback`.
Broadcast postOr(const Json& answer, const Broadcast& fallback) { return Broadcast::fromJson(answer).value_or(fallback); }

// Newest first; a post without a creation time counts as the start of 1970.
void sortNewestFirst(QList<Broadcast>& posts) {
    // Stable, so posts of the same time keep the order they were added in; in the feed an own post
    // then stays before a friend's.
    std::stable_sort(posts.begin(), posts.end(), [](const Broadcast& a, const Broadcast& b) {
        return a.createdAt.value_or(Timestamp()) > b.createdAt.value_or(Timestamp());
    });
}

// Post 12 with "/save" gives "/api/statuses/12/save"; without a rest it is the post's own address.
QString statusPath(qint64 id, const QString& rest = {}) { return QStringLiteral("/api/statuses/%1").arg(id) + rest; }

// An ApiException carries its text in message, so that is preferred to what().
QString failureText(const std::exception& failure) {
    if (const auto* api = dynamic_cast<const ApiException*>(&failure)) return api->message;
    return QString::fromUtf8(failure.what());
}

}  // namespace

// The media and palette helpers get the token through functions, so each use reads the token of
// that moment and not the one at construction.
Broadcasts::Broadcasts(Services services, std::unique_ptr<ApiClient> api)
    : services_(services),
      api_(std::move(api)),
      syncs_([this] { return syncOnce(); }),
      media_(api_->client(), api_->baseUrl(), [this] { return token(); }),
      kept_(*this, services_.prefs),
      paletteAssets_(new PaletteAssets(*api_, [this] { return signedInId() > 0 ? token() : QString(); }, this)) {
    listening_ = connect(&services_.account, &VeltoAccount::changed, this, &Broadcasts::accountChanged);
    // Connected in the constructor, so it runs before listeners that connect later; they then read
    // marks worked out from the new lists.
    connect(this, &Broadcasts::changed, this, [this] { marks_.outdate(); });
    // palettes() reads these posts too, so their arrival counts as a change of this service.
    connect(paletteAssets_, &PaletteAssets::changed, this, &Broadcasts::changed);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { kept_.keepWaiting(); });
}

Broadcasts::~Broadcasts() = default;

// Made on first use and never deleted, so it is not torn down with the static objects at exit.
// theService is set last, after the relay and the nearby posts are connected.
Broadcasts& Broadcasts::instance() {
    static Broadcasts* shared = [] {
        auto* made = new Broadcasts(Services{VeltoAccount::instance(), VeltoZavevid::instance(), Preferences::instance()},
                                    std::make_unique<ApiClient>(kTimeout));
        connect(made, &Broadcasts::changed, &news(), &Listenable::changed);
        made->followNearby(NearbyBroadcasts::instance());
        theService = made;
        return made;
    }();
    return *shared;
}

// A separate relay lets member pictures listen for changes before the service exists, without
// making it.
Listenable& Broadcasts::news() {
    static Listenable* relay = new Listenable;
    return *relay;
}

// 0 stands for signed out, and callers test for ids above 0.
qint64 Broadcasts::signedInId() const {
    return services_.account.signedIn() ? services_.account.account()->userId : 0;
}

QString Broadcasts::token() const {
    return services_.account.deviceToken();
}

// Runs on the account's signal and again at the start of restore, refresh and syncOnce, so the
// lists are right even if the signal has not come yet. With the same id it does nothing.
void Broadcasts::accountChanged() {
    const qint64 id = signedInId();
    if (id == accountId_) return;
    // The former account's last change goes to its own document before its lists go.
    kept_.leaveAccount();
    // One account's post media are not left for the next.
    if (accountId_ > 0) media_.clear();
    // Changed only after the steps above, which still deal with the former account. From here on a
    // sync begun for that account finds another id and drops its results.
    accountId_ = id;
    mine_ = {};
    feed_ = {};
    saved_ = {};
    passedOn_ = {};
    error_.reset();
    restored_ = false;
    marks_.forget(id);
    // Listeners first see the empty lists; restoreKept emits again once it has filled them.
    emit changed();
    if (id > 0) restoreKept(id);
}

// accountChanged may already have restored the lists; restored_ then makes the second call do
// nothing.
QCoro::Task<> Broadcasts::restore() {
    accountChanged();
    if (accountId_ > 0) restoreKept(accountId_);
    co_return;
}

void Broadcasts::restoreKept(qint64 id) {
    if (restored_) return;
    // Set before reading, so a missing or broken document is not tried again until the account
    // changes.
    restored_ = true;
    marks_.read(services_.prefs);
    const std::optional<Json> kept = KeptJson::read(services_.prefs, KeptJson::accountKey(id, kKept));
    if (!kept || !kept->is_object() || accountId_ != id) return;
    // The lists are filled one by one. If "feed" cannot be read, mine_ is already restored and the
    // later lists stay empty; the next sync fills them.
    try {
        mine_ = Broadcast::listIn(*kept, "mine");
        feed_ = Broadcast::listIn(*kept, "feed");
        saved_ = Broadcast::listIn(*kept, "saved");
        passedOn_ = Broadcast::listIn(*kept, "passedOn");
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("broadcasts kept: ") + QString::fromUtf8(failure.what()));
    }
    emit changed();
}

QCoro::Task<> Broadcasts::refresh() {
    accountChanged();
    if (signedInId() <= 0) co_return;
    // A second caller does not wait: it asks for one more sync and returns at once. The refresh
    // already running stays busy until that one has ended too.
    if (busy_) {
        syncs_.request(QStringLiteral("broadcasts"));
        co_return;
    }
    busy_ = true;
    emit changed();
    auto pass = syncs_.run();
    co_await pass;
    // A sync asked for during this one runs on; busy lasts until it has ended too.
    auto settled = syncs_.idle();
    co_await settled;
    busy_ = false;
    emit changed();
}

// For callers that need the lists renewed before they go on. Where refresh would return at once
// because one is running, this waits for a pass.
QCoro::Task<> Broadcasts::sync() {
    if (!busy_) {
        auto whole = refresh();
        co_await whole;
        co_return;
    }
    auto pass = syncs_.run();
    co_await pass;
}

// None means the call was refused, an empty list means there are no posts. Callers rely on the
// difference: none keeps what they held, an empty list replaces it.
QCoro::Task<std::optional<QList<Broadcast>>> Broadcasts::listOrNone(QString path, QString token, Unreadable unreadable) {
    ApiClient::GetOptions options;
    options.token = token;
    Json answer;
    try {
        auto call = api_->get(path, options);
        answer = co_await call;
    } catch (const ApiException&) {
        co_return std::nullopt;
    }
    // Here a broken answer goes to the caller as an exception instead of turning into none.
    if (unreadable == Unreadable::fails) co_return Broadcast::listIn(answer);
    try {
        co_return Broadcast::listIn(answer);
    } catch (const std::runtime_error& failure) {
        // One friend's broken answer must not stop everybody's feed.
        debugLine(QStringLiteral("broadcasts: ") + QString::fromUtf8(failure.what()));
        co_return std::nullopt;
    }
}

// Asks in groups so that a long friend list does not start all its calls together. If
// kFriendCallsAtOnce were 2, five friends would go as 2, 2 and 1, each group starting when the one
// before has been answered.
QCoro::Task<QList<Broadcast>> Broadcasts::friendsPosts(QList<qint64> friendIds, QString token) {
    QList<Broadcast> found;
    for (qsizetype first = 0; first < friendIds.size(); first += kFriendCallsAtOnce) {
        const QList<qint64> group = friendIds.mid(first, kFriendCallsAtOnce);
        std::vector<QCoro::Task<std::optional<QList<Broadcast>>>> calls;
        for (qint64 friendId : group)
            calls.push_back(listOrNone(QStringLiteral("/api/users/%1/statuses").arg(friendId), token, Unreadable::noList));
        // Awaited in the order started, so calls[i] belongs to group[i].
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::optional<QList<Broadcast>> posts = co_await calls[i];
            if (posts) {
                found.append(*posts);
                continue;
            }
            // A friend whose call failed keeps the posts the feed already shows. The account may
            // have changed while waiting, but syncOnce then throws the whole result away.
            for (const Broadcast& former : feed_)
                if (former.userId == group[qsizetype(i)]) found.append(former);
        }
    }
    co_return found;
}

// One full pass. Nothing is stored until every answer is in, so a failure on the way leaves all
// lists as they were.
QCoro::Task<> Broadcasts::syncOnce() {
    accountChanged();
    // The id and the token are taken once, so that every call of the pass speaks for the same
    // account.
    const qint64 id = accountId_;
    if (id <= 0) co_return;
    marks_.read(services_.prefs);
    const QString bearer = token();
    try {
        ApiClient::GetOptions options;
        options.token = bearer;
        // This call is not softened by listOrNone: if it fails, the pass ends in the catch below
        // and error_ tells why.
        auto ownCall = api_->get(QStringLiteral("/api/statuses/mine"), options);
        const Json ownAnswer = co_await ownCall;
        QList<Broadcast> mine = Broadcast::listIn(ownAnswer);

        // A list whose call is refused keeps what it held: a passing failure must not wipe it.
        auto savedCall = listOrNone(QStringLiteral("/api/statuses/saved"), bearer, Unreadable::noList);
        const std::optional<QList<Broadcast>> savedAnswer = co_await savedCall;

        QList<qint64> friendIds;
        for (const VeltoFriend& friendOf : services_.zavevid.zavevid())
            if (friendOf.mutual) friendIds.append(friendOf.userId);
        auto friendsCall = friendsPosts(friendIds, bearer);
        QList<Broadcast> friendsPosts = co_await friendsCall;

        auto routedCall = listOrNone(QStringLiteral("/api/statuses/routed"), bearer, Unreadable::noList);
        const std::optional<QList<Broadcast>> routedAnswer = co_await routedCall;

        // The account may have changed during the awaits. From here to the end there is no further
        // await, so the lists are replaced without another account slipping in between.
        if (signedInId() != id || accountId_ != id) co_return;
        const QSet<qint64> friends(friendIds.begin(), friendIds.end());
        QList<Broadcast> passedOn = passedOn_;
        // Posts by mutual friends are already in the feed and are left out: with friend 5, routed
        // posts by 5 and 9 leave only those by 9. A refused call keeps the former list.
        if (routedAnswer) {
            passedOn = {};
            for (const Broadcast& post : *routedAnswer)
                if (!friends.contains(post.userId)) passedOn.append(post);
        }
        // Own posts that have ended stay in mine_ but do not appear in the feed.
        QList<Broadcast> feed;
        for (const Broadcast& post : mine)
            if (!post.ended) feed.append(post);
        feed.append(friendsPosts);
        sortNewestFirst(feed);

        mine_ = std::move(mine);
        if (savedAnswer) saved_ = *savedAnswer;
        passedOn_ = std::move(passedOn);
        feed_ = std::move(feed);
        error_.reset();
        kept_.keepNow();
        emit changed();
    } catch (const std::exception& failure) {
        // A failure that belongs to a former account is not shown to the present one.
        if (accountId_ == id) {
            error_ = failureText(failure);
            emit changed();
        }
    }
}

bool Broadcasts::unseen(const Broadcast& post) const { return marks_.unseen(post); }

// Looks at feed_ only, so an unseen post that was passed on gives its author no ring, though
// unseenCount counts it.
bool Broadcasts::hasUnseen(qint64 userId) const { return marks_.byAuthor(userId, feed_).unseen > 0; }

// Anyone's unseen post draws a ring. The user's own picture keeps it as long as they have a post
// in the feed; a friend whose posts are all seen has only the badge.
bool Broadcasts::ringFor(qint64 userId) const {
    if (hasUnseen(userId)) return true;
    return userId > 0 && userId == signedInId() && badgeFor(userId);
}

bool Broadcasts::badgeFor(qint64 userId) const { return marks_.byAuthor(userId, feed_).posts > 0; }

void Broadcasts::ringPictures() {
    // The relay and not the service is handed over, so setting the hooks does not make the
    // service.
    MemberPicture::hooks.posts = &news();
    // Until something made the service there are no posts, and so no marks.
    MemberPicture::hooks.ringWhen = [](qint64 userId) { return theService && theService->ringFor(userId); };
    MemberPicture::hooks.badgeWhen = [](qint64 userId) { return theService && theService->badgeFor(userId); };
}

// Ties the pictures to a given service. The guarded pointer turns null when that service is
// destroyed, and the hooks then answer false.
void Broadcasts::ringPictures(Broadcasts& service) {
    QPointer<Broadcasts> held(&service);
    MemberPicture::hooks.posts = held.data();
    MemberPicture::hooks.ringWhen = [held](qint64 userId) { return held && held->ringFor(userId); };
    MemberPicture::hooks.badgeWhen = [held](qint64 userId) { return held && held->badgeFor(userId); };
}

// syncOnce keeps friends' posts out of passedOn_, so a routed post by a friend is not counted
// twice. Two unseen in the feed and one passed on give 3.
int Broadcasts::unseenCount() const {
    int count = 0;
    for (const QList<Broadcast>* list : {&feed_, &passedOn_})
        for (const Broadcast& post : *list) count += unseen(post) ? 1 : 0;
    return count;
}

qint64 Broadcasts::repliesNewCount() const {
    qint64 count = 0;
    for (const Broadcast& post : mine_) count += marks_.repliesNew(post);
    return count;
}

// Reads straight from the service and stores nothing. A refused call gives an empty list, while an
// unreadable answer fails.
QCoro::Task<QList<Broadcast>> Broadcasts::ofMember(qint64 userId) {
    if (userId <= 0 || signedInId() <= 0) co_return QList<Broadcast>();
    auto call = listOrNone(QStringLiteral("/api/users/%1/statuses").arg(userId), token(), Unreadable::fails);
    const std::optional<QList<Broadcast>> posts = co_await call;
    co_return posts.value_or(QList<Broadcast>());
}

// Each post appears once. The lists are walked so that a later copy wins: a post both saved and in
// the feed shows the feed's copy, and one also in mine_ shows that.
QList<Broadcast> Broadcasts::palettes() const {
    QList<Broadcast> found;
    QHash<qint64, qsizetype> placeOf;
    for (const QList<Broadcast>* list : {&paletteAssets_->posts(), &saved_, &feed_, &mine_}) {
        for (const Broadcast& post : *list) {
            if (!post.palette) continue;
            if (const auto place = placeOf.constFind(post.id); place != placeOf.constEnd()) {
                // The newer copy takes the place of the former one, so the positions in placeOf
                // stay right.
                found[*place] = post;
                continue;
            }
            placeOf.insert(post.id, found.size());
            found.append(post);
        }
    }
    // Sorted only after the loop, since sorting moves entries and would make the positions in
    // placeOf wrong.
    sortNewestFirst(found);
    return found;
}

// Swaps the post in wherever its id is held. An id that no list holds adds nothing, but changed is
// emitted all the same.
void Broadcasts::replace(const Broadcast& post) {
    for (QList<Broadcast>* list : {&feed_, &saved_, &passedOn_}) {
        QList<Broadcast> next = *list;
        for (Broadcast& held : next)
            if (held.id == post.id) held = post;
        *list = std::move(next);
    }
    emit changed();
}

// With allowEmpty an answer without a body is accepted; callers that expect a post then use their
// fallback through postOr.
QCoro::Task<Json> Broadcasts::sendJson(QString method, QString path, Json body) {
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    auto call = api_->send(method, path, body, token(), options);
    co_return co_await call;
}

QCoro::Task<> Broadcasts::sendForm(QString path, BroadcastForm form) {
    // Read once, so the headers and the read call below use the same token even if the account
    // changes.
    const QString bearer = token();
    const QUrl url = api_->uri(path);
    const HttpHeaders headers = api_->headers(bearer, false);
    // Builds a new body each time it is called, because a body device is used up by reading. The
    // form is captured by value and outlives this function's own copy.
    std::function<HttpRequest()> make = [url, headers, form] {
        auto body = std::make_shared<MultipartBody>();
        // A video picked earlier may have gone since the form was built; the request then fails
        // instead of leaving without it.
        if (!form.fill(*body)) throw std::runtime_error("a file of the post could not be read");
        body->open(QIODevice::ReadOnly);
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = headers;
        // The content type names the boundary between the parts, so it must come from this very
        // body.
        request.headers.insert(QStringLiteral("Content-Type"), body->contentType());
        request.bodyDevice = body;
        return request;
    };
    ApiClient::ReadOptions reading;
    reading.timeout = kUploadTimeout;
    reading.retry = false;  // an upload is never repeated by the client
    try {
        auto sending = api_->read(std::move(make), bearer, reading);
        co_await sending;
    } catch (const ApiException& failure) {
        // Only 413, a body too large for the service, gets the plainer text; other failures go on
        // unchanged.
        if (failure.status != 413) throw;
        throw ApiException(ApiError::server, kTooBig, 413);
    }
}

// The form is complete before anything is sent, so an unreadable file fails the post with no
// request made.
QCoro::Task<> Broadcasts::post(NewBroadcast draft) {
    auto building = BroadcastUploads::postForm(std::move(draft));
    BroadcastForm form = co_await building;
    auto sending = sendForm(QStringLiteral("/api/statuses"), std::move(form));
    co_await sending;
    // The post is already accepted here. A failing sync ends up in error_ and does not make the
    // post look failed.
    auto syncing = sync();
    co_await syncing;
}

// Follows the same steps as post but sends to the address of the existing post.
QCoro::Task<> Broadcasts::update(Broadcast post, BroadcastEdit edit) {
    auto building = BroadcastUploads::updateForm(post, std::move(edit));
    BroadcastForm form = co_await building;
    auto sending = sendForm(statusPath(post.id), std::move(form));
    co_await sending;
    auto syncing = sync();
    co_await syncing;
}

QCoro::Task<> Broadcasts::repost(Broadcast post, int hours, bool permanent) {
    Json body{{"permanent", permanent}};
    // The lifetime is held to the same range as in a new post: 0 hours becomes 1 and 500 becomes
    // 168. A permanent repost names none.
    if (!permanent) body["durationHours"] = std::clamp(hours, 1, BroadcastUploads::kMaxHours);
    auto call = sendJson(QStringLiteral("POST"), statusPath(post.id, QStringLiteral("/repost")), body);
    co_await call;
    auto syncing = sync();
    co_await syncing;
}

// The service is asked first; if it refuses, the exception leaves the lists as they were.
QCoro::Task<> Broadcasts::remove(Broadcast post) {
    auto call = sendJson(QStringLiteral("DELETE"), statusPath(post.id), Json::object());
    co_await call;
    const auto without = [id = post.id](const QList<Broadcast>& list) {
        QList<Broadcast> kept;
        for (const Broadcast& held : list)
            if (held.id != id) kept.append(held);
        return kept;
    };
    mine_ = without(mine_);
    feed_ = without(feed_);
    emit changed();
    kept_.keep();
}

QCoro::Task<Broadcast> Broadcasts::setSaved(Broadcast post, bool saved) {
    auto call = sendJson(saved ? QStringLiteral("POST") : QStringLiteral("DELETE"),
                         statusPath(post.id, QStringLiteral("/save")), Json::object());
    const Json answer = co_await call;
    BroadcastChanges marked;
    marked.saved = saved;
    // When the answer holds no post, the given one with its saved mark set stands in, so the mark
    // still shows.
    const Broadcast now = postOr(answer, post.copyWith(marked));
    replace(now);
    QList<Broadcast> next;
    // A saved post goes to the front and its older copy is skipped below: saving 5 in the list 3,
    // 5 gives 5, 3. Taking the mark away only drops it.
    if (saved) next.append(now);
    for (const Broadcast& held : saved_)
        if (held.id != now.id) next.append(held);
    saved_ = std::move(next);
    emit changed();
    kept_.keep();
    co_return now;
}

// The choice shows at once, before the service answers.
QCoro::Task<Broadcast> Broadcasts::setRoute(Broadcast post, bool allow) {
    BroadcastChanges chosen;
    chosen.routeZavevid = allow;
    replace(post.copyWith(chosen));
    Json answer;
    try {
        auto call = sendJson(QStringLiteral("PUT"), statusPath(post.id, QStringLiteral("/route")), Json{{"allow", allow}});
        answer = co_await call;
    } catch (...) {
        // Puts the former post back, so the switch does not stay on a choice that was refused, and
        // lets the caller see the failure.
        replace(post);
        throw;
    }
    const Broadcast now = postOr(answer, post);
    replace(now);
    kept_.keep();
    co_return now;
}

// For the kind "heart" given three times the body is {"kinds":["heart"],"times":{"heart":3}};
// without counts "times" is left out.
QCoro::Task<Broadcast> Broadcasts::react(Broadcast post, QStringList kinds, QMap<QString, qint64> times) {
    Json given = Json::array();
    for (const QString& kind : kinds) given.push_back(json::fromText(kind));
    Json body{{"kinds", given}};
    if (!times.isEmpty()) {
        Json counts = Json::object();
        for (auto it = times.cbegin(); it != times.cend(); ++it) counts[it.key().toStdString()] = it.value();
        body["times"] = counts;
    }
    auto call = sendJson(QStringLiteral("POST"), statusPath(post.id, QStringLiteral("/reaction")), body);
    const Json answer = co_await call;
    // An answer without a post leaves the post as the caller passed it.
    const Broadcast now = postOr(answer, post);
    replace(now);
    kept_.keep();
    co_return now;
}

// Touches no held list; the result is none when the answer cannot be read as a reply.
QCoro::Task<std::optional<BroadcastReply>> Broadcasts::reply(Broadcast post, QString text, bool isPublic) {
    auto call = sendJson(QStringLiteral("POST"), statusPath(post.id, QStringLiteral("/replies")),
                         Json{{"text", text.trimmed().toStdString()}, {"public", isPublic}});
    const Json answer = co_await call;
    co_return BroadcastReply::fromJson(answer);
}

QCoro::Task<QList<BroadcastReply>> Broadcasts::replies(Broadcast post) {
    ApiClient::GetOptions options;
    options.token = token();
    auto call = api_->get(statusPath(post.id, QStringLiteral("/replies")), options);
    const Json answer = co_await call;
    QList<BroadcastReply> found;
    // A missing or odd "replies" gives an empty list, and single entries that cannot be read are
    // skipped, so one broken reply does not hide the others.
    if (const Json* list = json::member(answer, "replies"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_object())
                if (std::optional<BroadcastReply> read = BroadcastReply::fromJson(entry)) found.append(std::move(*read));
    co_return found;
}

QCoro::Task<> Broadcasts::decide(Broadcast post, BroadcastReply reply, bool approve) {
    const QString choice = approve ? QStringLiteral("approve") : QStringLiteral("decline");
    auto call = sendJson(QStringLiteral("POST"), statusPath(post.id, QStringLiteral("/replies/%1/").arg(reply.id) + choice),
                         Json::object());
    co_await call;
    // Started without waiting, so the caller goes on once the choice is accepted and the lists
    // follow later.
    startTask(QStringLiteral("broadcasts"), refresh());
}

// Refused calls fail here; an answer without a "views" list counts as nobody having looked.
QCoro::Task<QList<BroadcastView>> Broadcasts::views(Broadcast post) {
    ApiClient::GetOptions options;
    options.token = token();
    auto call = api_->get(statusPath(post.id, QStringLiteral("/views")), options);
    const Json answer = co_await call;
    QList<BroadcastView> found;
    if (const Json* list = json::member(answer, "views"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_object()) found.append(BroadcastView::fromJson(entry));
    co_return found;
}

QCoro::Task<> Broadcasts::markViewed(Broadcast post) {
    const qint64 me = signedInId();
    // The author looking at an own post is not a view.
    if (me > 0 && post.userId == me) co_return;
    // The mark is set on the device before the service is told, so rings and counts change at
    // once. It stays even if telling fails, which is only logged.
    if (!post.viewed) {
        BroadcastChanges seen;
        seen.viewed = true;
        replace(post.copyWith(seen));
        // Nearby posts are held by another service, so it is told separately; there may be none.
        if (nearby_) nearby_->markViewed(post.id);
        kept_.keep();
    }
    try {
        auto call = sendJson(QStringLiteral("POST"), statusPath(post.id, QStringLiteral("/view")), Json::object());
        co_await call;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("broadcast view not told: ") + failureText(failure));
    }
}

// Only the address is kept, not ownership, so the nearby service has to live as long as it is used
// here.
void Broadcasts::followNearby(NearbyBroadcasts& nearby) { nearby_ = &nearby; }

}  // namespace velto
