#pragma once
// The row of files waiting in the composer: one rounded tile per file (the picture itself, a
// video's poster with its length, or an icon over the name), each with a close mark that
// drops it, then Send and Attach More when the caller gives them.
#include "chat_ui/src/page/composer/pending_attachment.h"

#include <QWidget>
#include <functional>

namespace velto {

class ChatComposerState;

// The part of a name after its last dot, in lower case; empty without a dot.
QString pendingExtension(const QString& name);
bool isPendingPicture(const QString& name);
bool isPendingVideo(const QString& name);

class PendingAttachmentTile : public QWidget {
    Q_OBJECT
public:
    enum class Look { picture, videoPoster, videoIcon, file };
    PendingAttachmentTile(const PendingAttachment& file, std::function<void()> onRemove, QWidget* parent = nullptr);
    Look look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QString name_;
    QImage picture_;
    std::optional<std::chrono::milliseconds> length_;
};

class PendingAttachmentsTray : public QWidget {
    Q_OBJECT
public:
    PendingAttachmentsTray(ChatComposerState* composer, std::function<void()> onSend, std::function<void()> onAttachMore,
                           QWidget* parent = nullptr);
    std::vector<PendingAttachmentTile*> tiles() const;
};

}  // namespace velto
