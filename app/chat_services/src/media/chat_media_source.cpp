/*
 * Forwards the media store's calls to the one chat engine and holds no state of its own. The
 * engine is asked for anew at each call, and its download and poster tasks are handed back as they
 * are, so a failure reaches whoever awaits them.
 */
#include "chat_services/src/media/chat_media_source.h"

#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

namespace {

class EngineMediaSource : public ChatMediaSource {
public:
    std::optional<Chat> chatOf(const QString& key) const override {
        const Conversation* conversation = VeltoChat::instance().conversation(key);
        if (!conversation) return std::nullopt;
        // The two ids are copied out, so the caller never holds a pointer into the engine's
        // conversations.
        return Chat{conversation->userId(), conversation->groupId()};
    }
    std::optional<QString> keyOfServerId(qint64 serverId) const override {
        return VeltoChat::instance().keyOfServerId(serverId);
    }
    QCoro::Task<QByteArray> download(ChatLine line, bool voice, QString fileKey) override {
        if (voice) return VeltoChat::instance().downloads().downloadAudio(std::move(line), std::move(fileKey));
        return VeltoChat::instance().downloads().downloadAttachment(std::move(line), std::move(fileKey));
    }
    QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64 serverId, QString fileKey) override {
        return VeltoChat::instance().downloads().downloadPoster(serverId, std::move(fileKey));
    }
    QCoro::Task<> uploadPoster(qint64 serverId, QByteArray bytes, QString fileKey) override {
        return VeltoChat::instance().downloads().uploadPoster(serverId, std::move(bytes), std::move(fileKey));
    }
    void listen(GoneListener gone, SentListener sent) override {
        // Listeners are added and never taken out here: what they capture must live as long as the
        // engine may call them, and listening twice would deliver each notice twice.
        VeltoChat::instance().goneListeners.push_back(std::move(gone));
        VeltoChat::instance().sentFileListeners.push_back(std::move(sent));
    }
};

}  // namespace

ChatMediaSource& ChatMediaSource::engine() {
    // Made at the first call and kept until the program exits, so the store can hold a plain
    // reference to it.
    static EngineMediaSource source;
    return source;
}

}  // namespace velto
