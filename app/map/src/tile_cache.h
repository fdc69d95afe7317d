#pragma once
// The map tiles of the process: a bounded in-memory cache of decoded tiles and the requests
// for the missing ones. Each map says which tiles it shows now (want); a request for a tile no
// map wants any more is dropped, and only a few are on the wire at once. A tile that fails (or
// is not a PNG) is not asked for again until it has left every screen and comes back.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <list>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto {

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

inline size_t qHash(const TileKey& key, size_t seed = 0) { return qHashMulti(seed, key.z, key.x, key.y); }

class TileCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxTiles = 384;
    static constexpr int maxInFlight = 6;

    explicit TileCache(QObject* parent = nullptr);
    ~TileCache() override;
    static TileCache& instance();

    // The tile when it is here; none (a null pixmap) otherwise.
    QPixmap tile(const TileKey& key) const;
    // What `viewer` shows now, most wanted first; replaces its earlier wish. Missing tiles are
    // asked for; tiles nobody wants any more have their requests dropped.
    void want(const QObject* viewer, const QList<TileKey>& keys);

    // For the benchmarks and tests.
    int requestsMade() const { return requestsMade_; }
    int requestsDropped() const { return requestsDropped_; }
    int inFlight() const { return int(inFlight_.size()); }
    int size() const { return int(tiles_.size()); }
    qint64 memoryBytes() const;
    void clear();

signals:
    void tileArrived();

private:
    void forget(const QObject* viewer);
    bool wanted(const TileKey& key) const;
    void dropUnwanted();
    void sendMore();
    void take(QNetworkReply* reply, TileKey key);
    void store(const TileKey& key, const QPixmap& pixmap);

    QNetworkAccessManager* network_;
    QHash<TileKey, QPixmap> tiles_;
    std::list<TileKey> recent_;  // least recently stored first
    QHash<const QObject*, QList<TileKey>> wishes_;
    QHash<TileKey, QNetworkReply*> inFlight_;
    QSet<TileKey> failed_;
    int requestsMade_ = 0;
    int requestsDropped_ = 0;
};

}  // namespace velto
