#include "broadcast/src/services/broadcast_helpers.h"

#include "broadcast/src/services/broadcasts.h"
#include "toolkit_core/src/clock.h"

#include <QSet>
#include <algorithm>

namespace velto {

namespace {

constexpr qint64 kMinute = 60'000'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

}  // namespace

QList<ViewableMedia> viewablesOf(const Broadcast& post, Broadcasts& service) {
    QList<ViewableMedia> viewables;
    if (post.palette) return viewables;
    for (int i = 0; i < post.items.size(); ++i) {
        const BroadcastMedia& item = post.items[i];
        ViewableMedia viewable;
        if (const auto url = BroadcastMediaFiles::fetchable(item.url)) {
            viewable.url = item.url;
            viewable.headers = service.media().mediaHeaders(*url);
        }
        viewable.isVideo = item.isVideo();
        Broadcasts* owner = &service;
        viewable.videoFile = [owner, post, i] { return owner->media().videoFile(post, i); };
        if (!viewable.isVideo) viewable.pictureFile = [owner, post, i] { return owner->media().pictureFile(post, i); };
        viewables.append(std::move(viewable));
    }
    return viewables;
}

QList<ViewableMedia> viewablesOf(const Broadcast& post) { return viewablesOf(post, Broadcasts::instance()); }

QList<Broadcast> broadcastThreadOf(const Broadcasts& service, qint64 userId) {
    return broadcastThreadOf(service.saved(), service.feed(), userId);
}

QList<Broadcast> broadcastThreadOf(const QList<Broadcast>& saved, const QList<Broadcast>& feed, qint64 userId) {
    QList<Broadcast> thread;
    QHash<qint64, qsizetype> placeOf;
    for (const QList<Broadcast>* list : {&saved, &feed}) {
        const bool fromFeed = list == &feed;
        for (const Broadcast& post : *list) {
            if (post.userId != userId) continue;
            const auto found = placeOf.constFind(post.id);
            if (found == placeOf.constEnd()) {
                placeOf.insert(post.id, thread.size());
                thread.append(post);
            } else if (fromFeed) {
                thread[*found] = post;
            }
        }
    }
    std::stable_sort(thread.begin(), thread.end(), [](const Broadcast& a, const Broadcast& b) {
        if (!a.createdAt || !b.createdAt) return !a.createdAt && b.createdAt;
        return a.createdAt->micros() < b.createdAt->micros();
    });
    return thread;
}

QString broadcastAgo(const Timestamp& time) {
    const qint64 age = Clock::nowUtc().micros() - time.micros();
    if (age < kMinute) return QStringLiteral("now");
    if (age < kHour) return QStringLiteral("%1 min ago").arg(age / kMinute);
    if (age >= kDay) return QStringLiteral("%1 d ago").arg(age / kDay);
    return QStringLiteral("%1 h ago").arg(age / kHour);
}

QString broadcastUntil(const Timestamp& time) {
    const qint64 left = time.micros() - Clock::nowUtc().micros();
    const qint64 hours = left / kHour;
    if (hours < 1) return QStringLiteral("within the hour");
    const qint64 days = left / kDay;
    if (days >= 1) return QStringLiteral("in %1 d").arg(days);
    return QStringLiteral("in %1 h").arg(hours);
}

QString broadcastWhenLine(const Broadcast& post) {
    QStringList parts;
    if (post.createdAt) parts.append(broadcastAgo(*post.createdAt));
    if (post.ended) {
        parts.append(QStringLiteral("Ended"));
    } else if (post.permanent) {
        parts.append(QStringLiteral("Until you delete it"));
    } else if (post.expiresAt) {
        parts.append(QStringLiteral("Goes ") + broadcastUntil(*post.expiresAt));
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace velto
