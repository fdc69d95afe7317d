#pragma once
// How a send in progress looks below the chat's lines, on the member's side: an album as a grid
// of its parts, each with its ring or its error mark until it went, then as the line it became;
// a large video as its poster with a ring, its length, a cancel control and, while converting,
// the send-when-ready switch; a video note as a status line with a bar. ChatSendingColumn holds the bubbles of one chat's sends.
#include "chat_ui/src/page/sending/chat_sending.h"

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace velto {

class KeyedRowList;

class PictureLoader;

class ChatSendingBubble : public QWidget {
    Q_OBJECT
public:
    // `pictures`: where sent parts take their lines' pictures from; the chat media store's when none.
    ChatSendingBubble(SendingItem item, QColor colour, QWidget* parent = nullptr, PictureLoader* pictures = nullptr);
    const SendingItem& item() const { return item_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* album();
    QWidget* video();
    QWidget* videoNote();

    SendingItem item_;
    QColor colour_;
    PictureLoader* pictures_;
    QVBoxLayout* column_;
};

// The bubbles of the sends in progress of one chat, in start order, in the colour of the
// member's own bubbles; it takes no room when there are none.
class ChatSendingColumn : public QWidget {
    Q_OBJECT
public:
    explicit ChatSendingColumn(QString key, QWidget* parent = nullptr);
    int bubbleCount() const;

private:
    void follow();

    QString key_;
    QColor colour_;
    KeyedRowList* bubbles_;
    std::vector<SendingItem> shown_;
};

// The share as a percentage rounded down, as the rings and the pulsing text show it.
QString percentDown(double share);

}  // namespace velto
