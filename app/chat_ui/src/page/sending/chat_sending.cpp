/*
 * Keeps the list of messages still being sent, for every chat, and runs the sending of an album
 * against it. An item enters through one of the start methods, has its progress set while it is
 * under way, and leaves through done. The list and the callers share each item by pointer, so a
 * change to an item is seen by whoever holds it. The changed signal tells of items coming and
 * going and of finished album parts, not of progress.
 */
#include "chat_ui/src/page/sending/chat_sending.h"

#include "chat_simple/src/engine/velto_chat.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto {

ChatSending& ChatSending::instance() {
    // The object is created at the first call and never deleted, so references to it stay valid
    // across waits and until the process ends.
    static ChatSending* sending = new ChatSending;
    return *sending;
}

SendingItem ChatSending::add(SendingItem item) {
    items_.push_back(item);
    emit changed();
    return item;
}

SendingItem ChatSending::start(const QString& key) {
    auto item = std::make_shared<ChatSendingItem>();
    item->key = key;
    item->kind = QStringLiteral("video note");
    return add(std::move(item));
}

SendingItem ChatSending::startVideo(const QString& key, std::function<void()> onCancel,
                                    std::function<void(bool)> onSendWhenReady, ChatSendingStage stage) {
    auto item = std::make_shared<ChatSendingItem>();
    item->key = key;
    item->kind = QStringLiteral("video");
    item->stage.setValue(stage);
    item->onCancel = std::move(onCancel);
    item->onSendWhenReady = std::move(onSendWhenReady);
    return add(std::move(item));
}

SendingItem ChatSending::startAlbum(const QString& key, std::vector<SendingPart> parts) {
    auto item = std::make_shared<ChatSendingItem>();
    item->key = key;
    item->kind = QStringLiteral("album");
    item->parts = std::move(parts);
    return add(std::move(item));
}

namespace {

std::optional<double> shareOf(qint64 done, qint64 total) {
    // With no known total there is no share, and the callers then leave the last progress as it
    // was. Otherwise 50 of 200 gives 0.25, and 250 of 200 is held at 1.
    if (total <= 0) return std::nullopt;
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

}  // namespace

void ChatSending::progress(const SendingItem& item, qint64 done, qint64 total) {
    if (const std::optional<double> share = shareOf(done, total)) item->progress.setValue(share);
}

void ChatSending::partDone(const SendingPart& part, std::optional<ChatLine> line) {
    // No line means the part failed; its progress then stays where it stopped.
    part->failed = !line;
    if (line) part->progress.setValue(1.0);
    part->line = std::move(line);
    emit changed();
}

void ChatSending::done(const SendingItem& item) {
    // Items are matched by pointer, not by content. A second call for the same item finds nothing
    // and sends no signal.
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    items_.erase(found);
    emit changed();
}

std::vector<SendingItem> ChatSending::inChat(const QString& key) const {
    std::vector<SendingItem> found;
    for (const SendingItem& item : items_)
        if (item->key == key) found.push_back(item);
    return found;
}

QSet<QString> ChatSending::sentLines(const QString& key) const {
    QSet<QString> ids;
    for (const SendingItem& item : items_) {
        if (item->key != key) continue;
        // Parts that are waiting or have failed have no line and are left out; the ids of sent
        // ones are given until done removes the item.
        for (const SendingPart& part : item->parts)
            if (part->line) ids.insert(part->line->id);
    }
    return ids;
}

bool isAlbumVideo(const QString& name) {
    // The ending has to be the last part of the name, in upper or lower case: "Clip.MP4" is a
    // video, "clip.mp4.jpg" is not.
    static const QRegularExpression video(QStringLiteral("\\.(mp4|mov|m4v|3gp|webm|mkv|avi)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return video.match(name).hasMatch();
}

QCoro::Task<std::vector<std::optional<ChatLine>>> sendChatAlbum(
    VeltoChat& chat, QString key, std::vector<AlbumUpload> uploads,
    std::function<void(int index, std::exception_ptr error)> onFailed, std::vector<std::optional<QByteArray>> thumbs,
    ChatAlbumOptions options) {
    ChatSending& sending = ChatSending::instance();
    SendingItem item;
    // A single upload gets no item in the list. The send below still runs, and its callbacks then
    // find no part to update.
    if (uploads.size() >= 2) {
        std::vector<SendingPart> parts;
        for (size_t index = 0; index < uploads.size(); ++index) {
            auto part = std::make_shared<ChatSendingPart>();
            part->isVideo = isAlbumVideo(uploads[index].name);
            // There may be fewer thumbs than uploads; parts beyond them keep their default.
            if (index < thumbs.size()) part->thumb = thumbs[index];
            parts.push_back(std::move(part));
        }
        item = sending.startAlbum(key, std::move(parts));
    }
    // Parts stand in the same order as the uploads, so the engine's index finds the right one. The
    // lambda holds the item by value, which keeps the parts alive for as long as a callback does.
    const auto partAt = [item](int index) -> SendingPart {
        if (!item || index < 0 || index >= int(item->parts.size())) return nullptr;
        return item->parts[size_t(index)];
    };

    AlbumSendOptions engineOptions;
    engineOptions.hidden = options.hidden;
    engineOptions.replyTo = options.replyTo;
    if (item) {
        engineOptions.onProgress = [partAt](int index, qint64 sent, qint64 total) {
            if (const SendingPart part = partAt(index))
                if (const std::optional<double> share = shareOf(sent, total)) part->progress.setValue(share);
        };
    }
    engineOptions.onSent = [partAt, onSent = options.onSent](int index, const ChatLine& line) {
        // The part is updated before the caller is told, so the caller's callback already finds
        // the line on it; failures below keep the same order.
        if (const SendingPart part = partAt(index)) ChatSending::instance().partDone(part, line);
        if (onSent) onSent(index, line);
    };
    const auto failed = [partAt, onFailed](int index, std::exception_ptr error) {
        if (const SendingPart part = partAt(index)) ChatSending::instance().partDone(part, std::nullopt);
        if (onFailed) onFailed(index, error);
    };

    std::vector<std::optional<ChatLine>> lines;
    try {
        // The uploads are moved away here, so their names had to be read for the parts before
        // this.
        lines = co_await chat.files().sendAlbum(key, std::move(uploads), options.caption, failed, options.stopOnFailure,
                                        std::move(engineOptions));
    } catch (...) {
        // The item is taken off the list before the error goes on to the caller; otherwise the
        // album would stay listed as being sent.
        if (item) sending.done(item);
        throw;
    }
    if (item) sending.done(item);
    co_return lines;
}

}  // namespace velto
