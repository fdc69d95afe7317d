#pragma once
// A post of the scroll feed with its sender's name, and what the feed's pages read and open.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/broadcast_replies.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velto {

// A post with its sender's name as the feed shows it.
struct FeedEntry {
    Broadcast broadcast;
    QString name;
};

// The post a scroll feed page shows: its entry, and the newer copy a change made from the page
// handed back. The page and its side buttons share it.
class ScrollFeedShown : public QObject {
    Q_OBJECT
public:
    ScrollFeedShown(FeedEntry entry, QObject* parent);

    // The newer copy when it is of the entry's post, else the entry's.
    const Broadcast& post() const;
    const FeedEntry& entry() const { return entry_; }
    // A new entry drops the newer copy.
    void setEntry(FeedEntry entry);
    // A newer copy of the post, as a change made from the page hands it back.
    void takeCopy(const Broadcast& post);

signals:
    void copyTaken();

private:
    FeedEntry entry_;
    std::optional<Broadcast> updated_;
};

// What the feed's pages read and open, beyond the post screens' services.
struct ScrollFeedServices {
    PostPageServices page;
    // The sender's colour on this screen; none: the feed's own.
    std::function<std::optional<QColor>(const QWidget* context, qint64 userId)> colourOf{};
    // Opens the chat with a member; the Chat button shows only while it is set.
    std::function<void(QWidget* context, qint64 userId)> openChat{};

    static ScrollFeedServices app();
};

// The open button's caption: the reply count when there are replies, else "Open".
QString scrollOpenLabel(const Broadcast& post);
// The line under the sender: the age and lifetime words, and the distance of a nearby post.
QString scrollWhenLine(const Broadcast& post);

}  // namespace velto
