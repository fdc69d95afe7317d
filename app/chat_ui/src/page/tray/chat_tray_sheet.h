#pragma once
// The widgets of the send-more tray: one round tile per item, and a titled section holding
// its tiles in one row that share the width.
#include "chat_ui/src/page/tray/chat_tray.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace velto {

class TrayTileView : public QAbstractButton {
    Q_OBJECT
public:
    TrayTileView(const ChatTrayItem& item, std::function<void()> onTap, QWidget* parent = nullptr);
    void setTileSize(const TrayTileSize& size);
    const TrayTileSize& tileSize() const { return size_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint() const;

    QString icon_;
    bool on_;
    bool dim_;
    QColor tint_;
    TrayTileSize size_;
};

class ChatTraySection : public QWidget {
    Q_OBJECT
public:
    ChatTraySection(const QString& title, std::vector<TrayTileView*> tiles, QWidget* parent = nullptr);
    const std::vector<TrayTileView*>& tiles() const { return tiles_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* row_;
    std::vector<TrayTileView*> tiles_;
};

// The tray's content: its sections and the recent media rows, divided by thin lines. A tile's
// tap answers its index through `chose`.
QWidget* chatTrayContent(QWidget* parent, const std::vector<ChatTrayItem>& items, QWidget* recentMedia,
                         std::function<void(QWidget* inside, int index)> chose);

}  // namespace velto
