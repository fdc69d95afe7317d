#include "chat_ui/src/chat_media/media_tile_grid.h"

#include "chat_ui/src/chat_media/chat_media_listing.h"
#include "chat_ui/src/chat_media/media_tile_pictures.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace velto {

namespace {

class MediaTileDelegate : public QStyledItemDelegate {
public:
    MediaTileDelegate(MediaTilePictures& pictures, const MediaTileGrid& grid, QObject* parent)
        : QStyledItemDelegate(parent), pictures_(pictures), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {grid_.tileSize(), grid_.tileSize()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* model = static_cast<const MediaTileModel*>(index.model());
        const ChatMedia& item = model->item(index.row());
        const MediaTilePictures::Tile& tile = pictures_.tile(item);
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // A video's tile is nearly black until its frame is in.
        QColor videoTile = FixedRoles::media.background;
        videoTile.setAlpha(222);
        painter->fillRect(box, item.isVideo() ? videoTile : option.palette.color(QPalette::AlternateBase));
        if (!tile.image.isNull()) drawCovering(painter, tile.image, box);
        const QColor white = FixedRoles::media.ink;
        if (item.isVideo()) {
            const int badge = std::min(48, box.width() / 2);
            VeltoIcons::paint(*painter, QRectF(box.center() - QPoint(badge / 2, badge / 2), QSize(badge, badge)), QStringLiteral("play_arrow"), white);
            if (item.bytes > 0) {
                QFont small = option.font;
                small.setPointSizeF(small.pointSizeF() * 0.8);
                painter->setFont(small);
                painter->setPen(white);
                painter->drawText(box.adjusted(6, 0, -6, -4), Qt::AlignLeft | Qt::AlignBottom, velto_when::fileSize(item.bytes));
            }
        } else if (tile.state == MediaTilePictures::State::fetching) {
            painter->setPen(QPen(option.palette.color(QPalette::Mid), 2));
            painter->drawArc(QRect(box.center() - QPoint(9, 9), QSize(18, 18)), 90 * 16, 270 * 16);
        } else if (tile.state != MediaTilePictures::State::shown) {
            VeltoIcons::paint(*painter, QRectF(MediaTileGrid::retryArea(box)), QStringLiteral("broken_image"), option.palette.color(QPalette::Mid));
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
            painter->drawRect(box.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

private:
    static void drawCovering(QPainter* painter, const QImage& image, const QRect& box) {
        const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF source((size.width() - box.width()) / 2 * image.width() / size.width(),
                            (size.height() - box.height()) / 2 * image.height() / size.height(),
                            box.width() * image.width() / size.width(), box.height() * image.height() / size.height());
        painter->drawImage(QRectF(box), image, source);
    }

    MediaTilePictures& pictures_;
    const MediaTileGrid& grid_;
};

}  // namespace

void MediaTileModel::setItems(std::vector<ChatMedia> items) {
    // The same tiles in the same order keep the view where it is.
    const bool same = items.size() == items_.size() &&
                      std::equal(items.begin(), items.end(), items_.begin(),
                                 [](const ChatMedia& a, const ChatMedia& b) { return a.key() == b.key(); });
    if (same) {
        std::move(items.begin(), items.end(), items_.begin());
        if (!items_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    items_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    endResetModel();
}

void MediaTileModel::insertItem(const ChatMedia& item) {
    const int row = int(ChatMediaListing::placeOf(items_, item.at));
    beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, item);
    endInsertRows();
}

void MediaTileModel::removeItem(const ChatMedia& item) {
    const std::optional<size_t> row = ChatMediaListing::rowOf(items_, item.key(), item.at);
    if (!row) return;
    beginRemoveRows({}, int(*row), int(*row));
    items_.erase(items_.begin() + qsizetype(*row));
    endRemoveRows();
}

QVariant MediaTileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return labelOf(item(index.row()));
    return {};
}

QString MediaTileModel::labelOf(const ChatMedia& item) {
    return (item.isVideo() ? QStringLiteral("Video ") : QStringLiteral("Picture ")) + item.name;
}

MediaTileGrid::MediaTileGrid(MediaTilePictures& pictures, QWidget* parent)
    : QListView(parent), pictures_(pictures), model_(new MediaTileModel(this)) {
    setObjectName(QStringLiteral("mediaTiles"));
    setAccessibleName(QStringLiteral("Photos & videos"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(model_);
    setItemDelegate(new MediaTileDelegate(pictures_, *this, this));
    connect(&pictures_, &MediaTilePictures::changed, this, &MediaTileGrid::pictureArrived);
    connect(this, &QListView::activated, this, [this](const QModelIndex& index) { choose(index, std::nullopt); });
    // A new list opens at its newest tiles.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { scrollToTop(); });
}

int MediaTileGrid::tileSizeFor(int width) {
    // Each cell holds a tile and the gap after it; the cells fill the row.
    const int columns = std::max(1, int(std::ceil(double(width) / double(maxTile + gap))));
    return std::max(1, width / columns - gap);
}

QRect MediaTileGrid::retryArea(const QRect& tile) {
    const int side = std::min(40, tile.width() / 2);
    return {tile.center() - QPoint(side / 2, side / 2), QSize(side, side)};
}

void MediaTileGrid::resizeEvent(QResizeEvent* event) {
    // The width the view lays its rows out in: it keeps room for the scroll bar whether or not
    // the bar shows, so the tiles do not change size when it comes.
    const int width = maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int size = tileSizeFor(width);
    if (size != tile_) tile_ = size;
    // Tiles are `gap` apart: each grid cell holds its tile and the gap after it.
    setGridSize(QSize(tile_ + gap, tile_ + gap));
    QListView::resizeEvent(event);
    // Laid out now, not on the view's next turn: the first frame then asks for the pictures of
    // the tiles it really shows, not of a layout about to be replaced.
    executeDelayedItemsLayout();
}

void MediaTileGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton) choose(index, event->position().toPoint());
}

void MediaTileGrid::choose(const QModelIndex& index, std::optional<QPoint> at) {
    if (!index.isValid()) return;
    const ChatMedia item = model_->item(index.row());
    if (item.isVideo()) {
        emit videoChosen(item);
        return;
    }
    const MediaTilePictures::Tile& tile = pictures_.tile(item);
    const bool failed = tile.state == MediaTilePictures::State::failed;
    if (failed && at && retryArea(visualRect(index)).contains(*at)) {
        pictures_.retry(item);
        return;
    }
    emit pictureChosen(item);
}

void MediaTileGrid::pictureArrived(const QString& key) {
    // Pictures are asked for by the tiles drawn, so the tile to redraw is one on screen.
    const QRect shown = viewport()->rect();
    // The first tile on screen; a point may fall in the gap between tiles, so a few are tried.
    QModelIndex first;
    for (const int step : {1, gap + 2, 2 * gap + 4})
        if (!first.isValid()) first = indexAt(shown.topLeft() + QPoint(step, step));
    for (int row = first.isValid() ? first.row() : 0; row < model_->rowCount(); ++row) {
        const QRect tile = visualRect(model_->index(row));
        if (tile.top() > shown.bottom()) break;
        if (model_->item(row).key() == key) {
            update(model_->index(row));
            return;
        }
    }
}

}  // namespace velto
