#pragma once
// The "Photos & videos" tab: a grid of square tiles at most 130 px wide, 4 px apart, drawn by
// a view over a model so that a chat with thousands of pictures lays out at once and only
// the tiles on screen fetch and decode. A video tile shows its poster (or a dark box), a play
// symbol and its size; a picture tile a spinner while fetching, the picture, or a
// broken-picture symbol, with "Try again" in the middle after a failed fetch.
#include "chat_services/src/media/chat_media.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <deque>
#include <functional>
#include <vector>

namespace velto {

class MediaTilePictures;

class MediaTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { itemRole = Qt::UserRole + 1 };
    explicit MediaTileModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setItems(std::vector<ChatMedia> items);
    // One tile in or out of the list, which is newest first; the others keep their places.
    void insertItem(const ChatMedia& item);
    void removeItem(const ChatMedia& item);
    const ChatMedia& item(int row) const { return items_[size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    // The view asks for every row's index each time it lays the grid out (on every tile that
    // comes or goes): made here without the base class's calls back for the row and column count.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
        return !parent.isValid() && column == 0 && row >= 0 && row < int(items_.size()) ? createIndex(row, 0) : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override;

    // "Video <name>" or "Picture <name>".
    static QString labelOf(const ChatMedia& item);

private:
    // A deque: a new tile goes in at the front of tens of thousands without moving the others.
    std::deque<ChatMedia> items_;
};

class MediaTileGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int maxTile = 130;
    static constexpr int gap = 4;

    MediaTileGrid(MediaTilePictures& pictures, QWidget* parent = nullptr);

    MediaTileModel& tiles() { return *model_; }
    int tileSize() const { return tile_; }
    // The size that fills a row of that width with tiles of at most maxTile.
    static int tileSizeFor(int width);
    // Where "Try again" sits in a tile.
    static QRect retryArea(const QRect& tile);

signals:
    void pictureChosen(const ChatMedia& item);
    void videoChosen(const ChatMedia& item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void choose(const QModelIndex& index, std::optional<QPoint> at);
    void pictureArrived(const QString& key);

    MediaTilePictures& pictures_;
    MediaTileModel* model_;
    int tile_ = maxTile;
};

}  // namespace velto
