#pragma once
// Sends that take long enough to be shown before their lines exist: a video note going up, a
// large video being converted and uploaded, an album going up part by part. ChatSending is the
// one list of them in this process, in start order; whoever starts such a send adds an item,
// feeds its progress and calls done() on every way out. The conversation page of the item's
// chat draws it as a sending bubble below its lines and hides the album lines it already shows.
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/lines/chat_enums.h"
#include "toolkit_core/src/listenable.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class VeltoChat;

// A fraction from 0 to 1, or none before the first report.
using SendProgress = ValueNotifier<std::optional<double>>;

struct ChatSendingPart {
    bool isVideo = false;
    std::optional<QByteArray> thumb;  // encoded picture bytes, when the caller has one
    SendProgress progress;
    std::optional<ChatLine> line;  // the line the part became, once sent
    bool failed = false;
};

struct ChatSendingItem {
    QString key;
    QString kind;  // "video note", "video" or "album"
    std::vector<std::shared_ptr<ChatSendingPart>> parts;
    SendProgress progress;
    ValueNotifier<std::optional<ChatSendingStage>> stage;
    ValueNotifier<std::optional<QByteArray>> picture;
    ValueNotifier<std::optional<std::chrono::milliseconds>> length;
    ValueNotifier<bool> sendWhenReady{false};
    std::function<void()> onCancel;
    std::function<void(bool sendWhenReady)> onSendWhenReady;
};

using SendingItem = std::shared_ptr<ChatSendingItem>;
using SendingPart = std::shared_ptr<ChatSendingPart>;

class ChatSending : public Listenable {
    Q_OBJECT
public:
    static ChatSending& instance();

    SendingItem start(const QString& key);
    SendingItem startVideo(const QString& key, std::function<void()> onCancel,
                           std::function<void(bool)> onSendWhenReady, ChatSendingStage stage);
    SendingItem startAlbum(const QString& key, std::vector<SendingPart> parts);

    // Sets the item's share done; a report without a total changes nothing. Only the item's
    // own notifier tells, so a fast stream of reports redraws only its bar.
    static void progress(const SendingItem& item, qint64 done, qint64 total);
    // A part's outcome: its line, or none when it failed.
    void partDone(const SendingPart& part, std::optional<ChatLine> line);
    void done(const SendingItem& item);

    const std::vector<SendingItem>& items() const { return items_; }
    std::vector<SendingItem> inChat(const QString& key) const;
    // Ids of the lines that album parts of the chat's sends already became.
    QSet<QString> sentLines(const QString& key) const;

private:
    SendingItem add(SendingItem item);

    std::vector<SendingItem> items_;
};

// Whether a file of that name is sent as a video part of an album.
bool isAlbumVideo(const QString& name);

struct ChatAlbumOptions {
    ChatAlbumOptions() {}
    QString caption;
    bool hidden = false;
    std::optional<ChatLine> replyTo;
    bool stopOnFailure = false;
    std::function<void(int index, const ChatLine& line)> onSent;
};

// Sends the uploads in order as one album: the first carries the caption and the reply, the
// others join it. Two or more uploads show as an album item while they go. One result per
// upload: its line, or none.
QCoro::Task<std::vector<std::optional<ChatLine>>> sendChatAlbum(
    VeltoChat& chat, QString key, std::vector<AlbumUpload> uploads,
    std::function<void(int index, std::exception_ptr error)> onFailed, std::vector<std::optional<QByteArray>> thumbs,
    ChatAlbumOptions options = {});

}  // namespace velto
