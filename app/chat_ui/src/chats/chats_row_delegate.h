#pragma once
// Paints one row of the chats list: the person's or circle's picture (a group's icon), the name
// in its colour with a blocked pill, the one-line words (the draft line's labels in red), the
// time, the unseen badge and, on the rows of a chat, the row-menu button at the end. A person's
// row leaves room before that button for their quick-actions button (a widget laid over the
// row), which carries the unseen count; the time stands under it. Long names, emoji and
// right-to-left text are elided within the row.
#include "chat_services/src/chats/chats_order.h"

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>
#include <optional>

namespace velto {

class ChatsListModel;
class ChatsRowQuickActions;
struct ChatsRowWords;
struct ColorScheme;
struct Theme;

class ChatsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 68;
    static constexpr int headingHeight = 36;
    static constexpr int subRowHeight = 48;

    // The height of a row of that kind; rows are no taller or shorter for what they show.
    static int heightOf(ChatsRowKind kind);

    ChatsRowDelegate(const ChatsListModel& model, QWidget* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the row-menu button of the row stands in `box`; empty for rows without one.
    QRect menuButton(const QRect& box, int row) const;
    // Where a quick-actions button of that size stands in `box`, before the row-menu button.
    QRect quickActionsButton(const QRect& box, int row, QSize size) const;
    // The buttons laid over the rows; without them every row shows its own badge.
    void setQuickActions(const ChatsRowQuickActions* quickActions) { quickActions_ = quickActions; }
    // Whether a row is kept painted from its first paint on, as for the whole list; else from its
    // second, so that the rows of a search passing by are not.
    void setKeepAtFirstPaint(bool keep) { keepAtFirstPaint_ = keep; }
    // True when the last press in the list was on a row-menu button: that click is the
    // button's, not the row's.
    bool lastPressOnButton() const { return pressOnButton_ || pressOnPicture_; }
    // Where the picture or icon that leads a row of that kind stands in `box`.
    static QRect pictureBox(const QRect& box, ChatsRowKind kind);

signals:
    void menuPressed(int row);
    // The person's picture of a chat, friend or Yourself row was tapped.
    void picturePressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, int row, const ChatsRowWords& words,
                  const std::optional<QSize>& quick, bool leading) const;
    QRect paintTrailing(QPainter& painter, const QStyleOptionViewItem& option, int row, const ChatsRowWords& words,
                        const std::optional<QSize>& quick, int left, const QColor& muted) const;

    // What leads the row, over its kept picture.
    static void paintLeadingOver(QPainter* painter, const QStyleOptionViewItem& option, ChatsRowKind kind, const ChatsRowWords& words,
                                 const Theme& theme);

    const ChatsListModel& model_;
    QWidget* view_;
    const ChatsRowQuickActions* quickActions_ = nullptr;
    bool pressOnButton_ = false;
    bool pressOnPicture_ = false;
    // The rows last painted, by what they show, without the picture that leads them, so that a
    // repaint of rows that did not change (a row moving among them, a scroll back) draws no text
    // again. About a screenful and a half.
    mutable QCache<QByteArray, QPixmap> painted_;
    mutable QSet<size_t> paintedOnce_;
    bool keepAtFirstPaint_ = false;
    // Counts the times the kept rows were dropped.
    quint64 forgotten_ = 0;
    // The key of the font the rows were last painted in, which is slow to make.
    mutable std::optional<QFont> keyedFont_;
    mutable QString fontKey_;
};

}  // namespace velto
