#pragma once
// The row of files waiting in the composer: one rounded tile per file (the picture itself, a
// video's poster with its length, or an icon over the name), each with a close mark that
// drops it, then Send and Attach More when the caller gives them.
#include "chat_ui/src/page/composer/pending_attachment.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class ChatComposerState;

// The part of a name after its last dot, in lower case; empty without a dot.
QString pendingExtension(const QString& name);
bool isPendingPicture(const QString& name);
bool isPendingVideo(const QString& name);

// The pictures of the waiting files as their tiles draw them: each decoded once, off the UI
// loop, at the tile's size, however large the photo. The composer status keeps them across its
// redraws.
class PendingPictures : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The file's picture (or its video's poster) once decoded; the first ask starts decoding it.
    std::optional<QImage> pictureOf(const PendingAttachment& file);
    // Forgets the pictures of files that no longer wait.
    void keepOnly(const std::vector<PendingAttachment>& pending);
    // The width the pictures are decoded at.
    static constexpr int decodeWidth = 200;

signals:
    void decoded(quint64 id);

private:
    QHash<quint64, QImage> pictures_;  // a null picture: the bytes do not decode
    QSet<quint64> decoding_;
};

class PendingAttachmentTile : public QWidget {
    Q_OBJECT
public:
    enum class Look { picture, videoPoster, videoIcon, file };
    // `pictures`: where the tile's picture comes from; the tile decodes its own when none.
    PendingAttachmentTile(const PendingAttachment& file, std::function<void()> onRemove, QWidget* parent = nullptr,
                          PendingPictures* pictures = nullptr);
    Look look() const { return look_; }
    QSize pictureSize() const { return picture_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture at the tile's size, rounded, over `fill`.
    void makeCover(const QColor& fill);

    Look look_;
    quint64 id_;
    QString name_;
    QImage picture_;
    QImage cover_;
    QColor coverFill_;
    std::optional<std::chrono::milliseconds> length_;
};

class PendingAttachmentsTray : public QWidget {
    Q_OBJECT
public:
    PendingAttachmentsTray(ChatComposerState* composer, std::function<void()> onSend, std::function<void()> onAttachMore,
                           QWidget* parent = nullptr, PendingPictures* pictures = nullptr);
    std::vector<PendingAttachmentTile*> tiles() const;
    // The files the tray was made for, by id.
    const std::vector<quint64>& ids() const { return ids_; }

private:
    std::vector<quint64> ids_;
};

}  // namespace velto
