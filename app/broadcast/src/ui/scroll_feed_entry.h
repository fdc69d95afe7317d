#pragma once
// A post of the scroll feed with its sender's name, and what the feed's pages read and open.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/broadcast_replies.h"

#include <QColor>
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
