#pragma once
// One post on a page of its own: title, text, its pictures and videos (or its colour palette),
// its place, reactions and replies, with the actions that fit who is looking. The author sees
// "Your post" with Edit, Delete and the number of viewers; anyone else the author's name with
// Save and Report. Both can share the post to another app and step through the author's other
// posts in place. The page keeps its own copy of the post and changes it only through its own
// actions and the reactions row.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/broadcast_replies.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

class BroadcastReactionsRow;
class PagerArrows;
class PageFrame;

// The author's posts the step controls walk through, newest first: the member's own posts for
// an own post, else the author's thread.
QList<Broadcast> broadcastStepThread(const Broadcast& post, bool mine, const Broadcasts& posts);
// "broadcast_<post id>_<index>.<extension by the item's type>".
QString broadcastShareName(const Broadcast& post, int index);
// The trimmed text and the place with its maps link, as blocks apart; the title is not shared.
QString broadcastShareText(const Broadcast& post);

class BroadcastViewPage : public QWidget {
    Q_OBJECT
public:
    BroadcastViewPage(Broadcast post, QString name, PostPageServices services, QWidget* parent = nullptr);

    // Pushes the page; completes when it is popped (or replaced by a step).
    static QCoro::Task<> open(const QWidget* context, Broadcast post, QString name);
    static QCoro::Task<> open(const QWidget* context, Broadcast post, QString name, PostPageServices services);

    const Broadcast& post() const { return post_; }
    bool mine() const;
    int mediaPage() const { return page_; }
    PagerArrows* pager() const { return pager_; }
    BroadcastRepliesSection* replies() const { return replies_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPost(Broadcast post);
    void buildBar();
    void buildBody();
    std::vector<QWidget*> stepControls();
    QWidget* mediaPager(QWidget* parent);
    QWidget* placeCard(const BroadcastPlace& place, QWidget* parent);
    void step(const QList<Broadcast>& thread, int index);
    void share();
    void toggleSaved();
    void edit();
    void remove();
    void seeOnMap(const BroadcastPlace& place);

    Broadcast post_;
    QString name_;
    PostPageServices services_;
    PageFrame* frame_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    BroadcastReactionsRow* reactions_ = nullptr;
    BroadcastRepliesSection* replies_ = nullptr;
    PagerArrows* pager_ = nullptr;
    QWidget* dots_ = nullptr;
    int page_ = 0;
};

}  // namespace velto
