#pragma once
// The card that stands for one post in the friend card and the member posts card: its title,
// text, media (covered while the post is unseen) or palette, and a footer with its age and
// marks. Tapping it opens the post's page; the posts refresh when that page closes.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/broadcast_replies.h"

#include <QString>
#include <QWidget>

namespace velto {

// The footer's words: the age, "Ended" and "Seen", the empty ones left out, joined by " · ".
QString bubbleWords(const Broadcast& post, bool unseen);
// "1 reply", "<n> replies"; "" without replies.
QString bubbleReplies(const Broadcast& post);

class BroadcastBubble : public QWidget {
    Q_OBJECT
public:
    BroadcastBubble(Broadcast post, QString name, QWidget* parent = nullptr);
    BroadcastBubble(Broadcast post, QString name, PostPageServices services, QWidget* parent = nullptr);

    const Broadcast& post() const { return post_; }
    bool isUnseen() const { return unseen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    // At most 82 percent of the width it is listed in.
    void fitTo(int width);
    QWidget* footerRow(const QString& words, const QString& replies);

    Broadcast post_;
    QString name_;
    PostPageServices services_;
    bool unseen_;
};

}  // namespace velto
