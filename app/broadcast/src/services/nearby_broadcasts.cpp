/*
 * Fetches the posts around the device and keeps the last good answer in memory. refresh() leads
 * from the device position to the service's answer and on to postsIn(); the held list is replaced
 * only once the whole answer has been read, so a failure at any step leaves the former posts
 * beside a problem sentence. loading_ keeps a second fetch out while one is waiting.
 */
#include "broadcast/src/services/nearby_broadcasts.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "places/src/device_location.h"

#include <stdexcept>

namespace velto {

namespace {

// The posts of "statuses": none for a missing list; elements that are no post are skipped.
QList<Broadcast> postsIn(const Json& answer) {
    QList<Broadcast> posts;
    const Json* list = json::member(answer, "statuses");
    // A missing or null list is a valid empty answer and clears the held posts; a value of another
    // type throws, which keeps them.
    if (!list || list->is_null()) return posts;
    if (!list->is_array()) throw std::runtime_error("\"statuses\" is not a list");
    for (const Json& element : *list)
        if (element.is_object())
            if (std::optional<Broadcast> post = Broadcast::fromJson(element)) posts.append(std::move(*post));
    return posts;
}

}  // namespace

NearbyBroadcasts::NearbyBroadcasts(VeltoAccount& account, std::unique_ptr<ApiClient> api)
    : account_(account), api_(std::move(api)) {}

NearbyBroadcasts::~NearbyBroadcasts() = default;

// Made on the first call and never deleted, so its destructor does not run at exit.
NearbyBroadcasts& NearbyBroadcasts::instance() {
    static NearbyBroadcasts* shared = new NearbyBroadcasts(VeltoAccount::instance(), std::make_unique<ApiClient>(kTimeout));
    return *shared;
}

QCoro::Task<> NearbyBroadcasts::refresh() {
    if (loading_ || !account_.signedIn()) co_return;
    // Set before the signal, so a listener that calls refresh() from changed() returns at once.
    loading_ = true;
    emit changed();
    try {
        auto asking = DeviceLocation::current();
        const LocationFix fix = co_await asking;
        ApiClient::GetOptions options;
        options.token = account_.deviceToken();
        // Four decimals are sent: 51.507351 goes out as 51.5074.
        options.query = {{QStringLiteral("latitude"), QString::number(fix.latitude, 'f', 4)},
                         {QStringLiteral("longitude"), QString::number(fix.longitude, 'f', 4)},
                         {QStringLiteral("miles"), QString::number(kMiles)}};
        auto call = api_->get(QStringLiteral("/api/statuses/nearby"), options);
        const Json answer = co_await call;
        posts_ = postsIn(answer);
        problem_.reset();
    } catch (const LocationProblem& problem) {
        problem_ = problem.message;
    } catch (const ApiException& failure) {
        problem_ = failure.message;
    } catch (const std::exception& failure) {
        problem_ = QStringLiteral("Could not read posts near you: ") + QString::fromUtf8(failure.what());
    }
    loading_ = false;
    emit changed();
}

void NearbyBroadcasts::markViewed(qint64 id) {
    bool marked = false;
    for (Broadcast& post : posts_)
        if (post.id == id && !post.viewed) {
            BroadcastChanges seen;
            seen.viewed = true;
            post = post.copyWith(seen);
            marked = true;
        }
    if (marked) emit changed();
}

}  // namespace velto
