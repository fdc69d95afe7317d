#pragma once
// The pictures, videos and sounds of chat lines kept on this device, so each is fetched from
// the service once and opens at once afterwards. Media the member sends are kept the moment
// they are sent, media leave with their lines, the keep switch decides what is written, and
// poster stills of videos are cached, fetched, made and shared. Nothing here fails to a
// caller except a read of media that cannot be had; storage trouble is a debug line.
#include "chat_services/src/media/chat_media.h"
#include "chat_services/src/media/chat_media_folder.h"
#include "chat_services/src/media/chat_media_source.h"
#include "chat_services/src/media/lru_cache.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velto {

class Preferences;

class ChatMediaStore : public Listenable {
    Q_OBJECT
public:
    // Turns a video file's path into JPEG still bytes; unset: no posters are made here.
    using PosterMaker = std::function<QCoro::Task<std::optional<QByteArray>>(QString videoPath)>;
    struct Hooks {
        PosterMaker videoPosterMaker;
        VELTO_HOOK_FIELDS(videoPosterMaker)
    };
    static inline Hooks hooks;

    ChatMediaStore(ChatMediaSource& source, std::unique_ptr<ChatMediaFolder> folder, Preferences& preferences);
    ~ChatMediaStore() override;
    static ChatMediaStore& instance();

    // Once per process: listens to the engine's gone and sent notices, then loads.
    void install();
    QCoro::Task<> load();

    // The line's media through fileOf, bytesOf and playableOf. `file` and `playable` answer an
    // empty text for a line without such media; `bytes` fails with "Nothing is attached.".
    QCoro::Task<QString> file(ChatLine line, bool voice = false);
    QCoro::Task<QByteArray> bytes(ChatLine line, bool voice = false);
    QCoro::Task<QString> playable(ChatLine line, bool voice = false) { return file(std::move(line), voice); }

    // The path of a readable plain file of the item: its own file, the kept one, or a scratch copy.
    QCoro::Task<QString> fileOf(ChatMedia media);
    QCoro::Task<QByteArray> bytesOf(ChatMedia media);
    QCoro::Task<QString> playableOf(ChatMedia media) { return fileOf(std::move(media)); }

    // The poster still of a video attachment, or none. `share`: the line may have its still
    // fetched from and offered to the service (false for hidden lines and selfies).
    QCoro::Task<std::optional<QByteArray>> poster(qint64 serverId, std::optional<QString> fileKey, bool share);
    std::optional<QByteArray> posterNow(qint64 serverId);

    bool has(qint64 serverId) const { return items_.contains(ChatMedia::keyOf(serverId)); }
    // Unexpired items, of one conversation when a key is given, newest first.
    // An expired item met here is dropped shortly after.
    std::vector<ChatMedia> keptIn(const std::optional<QString>& chatKey = std::nullopt);
    // How many keptIn would give, without copying or sorting them.
    int keptCountIn(const std::optional<QString>& chatKey = std::nullopt);
    // Items on the service (server id 0 or above) and their bytes.
    int count() const;
    qint64 totalBytes() const;

    // Without `everything`, media kept only on this device stay while there are any.
    QCoro::Task<> clear(bool everything = false);
    bool keepMedia() const { return keepMedia_; }
    QCoro::Task<> setKeep(bool on);

    ChatMediaFolder& folder() { return *folder_; }

private:

    QCoro::Task<> read();
    void writeSoon();
    void writeIndex();
    bool keeps(const ChatMedia& media) const;
    QCoro::Task<> save(ChatMedia media, QByteArray bytes);
    void sent(const SentFile& notice);
    void gone(const QString& chatKey, const std::optional<std::set<qint64>>& serverIds);
    QCoro::Task<> dropGone(QString chatKey, std::optional<std::set<qint64>> serverIds);
    QCoro::Task<> waitForSave(const QString& key);
    QCoro::Task<QByteArray> download(ChatMedia media);
    std::optional<QString> keptPath(const QString& key);
    void drop(const QStringList& keys);
    void purgeExpired();
    void makePoster(const ChatMedia& media);
    QCoro::Task<> makeQueuedPoster(QString key);
    void shareStill(qint64 serverId, const QByteArray& bytes, const std::optional<QString>& fileKey, bool share);
    ChatMedia withChat(ChatMedia media) const;

    ChatMediaSource& source_;
    std::unique_ptr<ChatMediaFolder> folder_;
    Preferences& preferences_;
    bool installed_ = false;
    bool keepMedia_ = true;
    SharedRun<void> loading_{true};
    Timer writeTimer_;
    Timer purgeTimer_;
    // The index in memory, in the order items were first entered.
    std::vector<QString> order_;
    std::map<QString, ChatMedia> items_;
    std::map<QString, std::shared_ptr<SharedRun<QByteArray>>> downloads_;
    std::map<QString, std::shared_ptr<Completion<>>> saving_;
    // Pictures of hidden lines and selfies, which never touch the disk.
    LruCache<QByteArray> pictures_;
    LruCache<QByteArray> posters_;
    QSet<QString> posterQueued_;
    QSet<QString> posterAsked_;
    QSet<QString> stillsShared_;
    SerialQueue posterQueue_;
    SerialQueue shareQueue_;
};

}  // namespace velto
