#include "map/src/tile_cache.h"

#include "places/src/map_services.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace velto {

TileCache::TileCache(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

TileCache::~TileCache() {
    for (QNetworkReply* reply : std::as_const(inFlight_)) {
        reply->disconnect(this);
        reply->abort();
    }
}

TileCache& TileCache::instance() {
    static auto* cache = new TileCache();
    return *cache;
}

QPixmap TileCache::tile(const TileKey& key) const { return tiles_.value(key); }

void TileCache::want(const QObject* viewer, const QList<TileKey>& keys) {
    if (!wishes_.contains(viewer)) {
        connect(viewer, &QObject::destroyed, this, [this, viewer] { forget(viewer); });
    }
    wishes_.insert(viewer, keys);
    dropUnwanted();
    sendMore();
}

void TileCache::forget(const QObject* viewer) {
    wishes_.remove(viewer);
    dropUnwanted();
    sendMore();
}

bool TileCache::wanted(const TileKey& key) const {
    return std::any_of(wishes_.begin(), wishes_.end(), [&key](const QList<TileKey>& keys) { return keys.contains(key); });
}

void TileCache::dropUnwanted() {
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (wanted(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply* reply = it.value();
        it = inFlight_.erase(it);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        ++requestsDropped_;
    }
    // A failed tile that left every screen is asked for again when it comes back.
    for (auto it = failed_.begin(); it != failed_.end();) {
        it = wanted(*it) ? std::next(it) : failed_.erase(it);
    }
}

void TileCache::sendMore() {
    // Viewers take turns, each in its own order, so one large map does not starve a preview.
    QList<TileKey> order;
    const QList<QList<TileKey>> lists = wishes_.values();
    qsizetype longest = 0;
    for (const QList<TileKey>& keys : lists) longest = std::max(longest, keys.size());
    for (qsizetype i = 0; i < longest; ++i) {
        for (const QList<TileKey>& keys : lists) {
            if (i < keys.size()) order.append(keys[i]);
        }
    }
    for (const TileKey& key : order) {
        if (inFlight_.size() >= maxInFlight) return;
        if (tiles_.contains(key) || inFlight_.contains(key) || failed_.contains(key)) continue;
        const QString url = map_services::tileServerUrl() + QStringLiteral("/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y);
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("User-Agent", map_services::tileUserAgent());
        QNetworkReply* reply = network_->get(request);
        inFlight_.insert(key, reply);
        ++requestsMade_;
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] { take(reply, key); });
    }
}

void TileCache::take(QNetworkReply* reply, TileKey key) {
    reply->deleteLater();
    if (inFlight_.value(key) != reply) return;
    inFlight_.remove(key);
    QPixmap pixmap;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) pixmap.loadFromData(reply->readAll(), "PNG");
    if (pixmap.isNull()) {
        failed_.insert(key);
    } else {
        store(key, pixmap);
        emit tileArrived();
    }
    sendMore();
}

void TileCache::store(const TileKey& key, const QPixmap& pixmap) {
    tiles_.insert(key, pixmap);
    recent_.push_back(key);
    while (int(tiles_.size()) > maxTiles && !recent_.empty()) {
        tiles_.remove(recent_.front());
        recent_.pop_front();
    }
}

qint64 TileCache::memoryBytes() const {
    qint64 bytes = 0;
    for (const QPixmap& pixmap : tiles_) bytes += qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    return bytes;
}

void TileCache::clear() {
    tiles_.clear();
    recent_.clear();
    failed_.clear();
}

}  // namespace velto
