#pragma once
// The pictures of the media grid's tiles: a picture's file fetched from the chat media store
// and decoded at tile size in a background worker, or a video's poster still. A tile is asked
// for only when the grid draws it, so only visible tiles are fetched and decoded. The tiles
// drawn last stay (a few hundred: some screens' worth); one scrolled far away is fetched again
// when it comes back, and "Try again" fetches a failed picture anew.
#include "chat_services/src/media/chat_media.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatMediaStore;

// Where the tiles' pictures come from: the chat media store unless replaced (tests, the bench).
class TilePictureSource {
public:
    virtual QCoro::Task<QString> file(ChatMedia item) = 0;
    // The poster still already at hand, without waiting.
    virtual std::optional<QByteArray> posterNow(qint64 serverId) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> poster(qint64 serverId, std::optional<QString> fileKey, bool share) = 0;

protected:
    ~TilePictureSource() = default;
};

class MediaTilePictures : public QObject {
    Q_OBJECT
public:

    // Pictures are decoded this wide, whatever their size.
    static constexpr int decodeWidth = 300;
    // Tiles kept: at about 270 kB a picture, some 80 MB.
    static constexpr int maxTiles = 300;

    enum class State { fetching, shown, failed, undecodable };
    struct Tile {
        State state = State::fetching;
        QImage image;  // the picture, or a video's poster (null: none yet)
        QString path;  // a picture's fetched file
    };

    // The pictures of the store, or of `source`, which outlives them.
    explicit MediaTilePictures(ChatMediaStore& store, QObject* parent = nullptr);
    explicit MediaTilePictures(TilePictureSource& source, QObject* parent = nullptr);
    ~MediaTilePictures() override;

    // The tile as far as it has come; the first ask starts its fetch (a picture) or its poster
    // (a video).
    const Tile& tile(const ChatMedia& item);
    // A new fetch of a picture whose fetch failed.
    void retry(const ChatMedia& item);
    // The picture's file for the viewer: the one fetched, else a fresh fetch; fails as the
    // fetch does.
    QCoro::Task<QString> file(ChatMedia item);
    // Asks for a video's poster once more while it has none (after the video was played).
    void lookAgain(const ChatMedia& item);
    // Pictures decoded so far (the bench, tests).
    int decodes() const { return decodes_; }
    // Tiles held now, never more than maxTiles.
    int held() const { return int(tiles_.size()); }

signals:
    void changed(const QString& key);

private:
    struct Held {
        Tile tile;
        quint64 used = 0;
    };
    QCoro::Task<> fetch(ChatMedia item);
    QCoro::Task<> fetchPoster(ChatMedia item);
    // Keeps the tile as the newest, letting the longest unused go past maxTiles.
    void put(const QString& key, Tile tile);

    class StoreSource;
    std::unique_ptr<StoreSource> ownSource_;  // the store's, when none was given
    TilePictureSource& source_;
    QHash<QString, Held> tiles_;
    quint64 uses_ = 0;
    int decodes_ = 0;
};

}  // namespace velto
