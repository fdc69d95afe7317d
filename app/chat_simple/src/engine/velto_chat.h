#pragma once
// The chat engine: one object for the app that holds every conversation of the signed-in
// member on this device, keeps them in the chat store, sends and receives their lines through
// the chat service, and says changed() after every change. Screens read it; other subsystems
// plug in through the hook lists and slots below, filled once at start-up.
//
// Its work is split by theme over several files: lifecycle and the notify hold
// (velto_chat.cpp), the store (velto_chat_store.cpp), views and names (velto_chat_views.cpp),
// line bookkeeping (velto_chat_lines.cpp), preview words (velto_chat_words.cpp) and system
// messages (velto_chat_system.cpp).
#include "account/src/services/device_account.h"
#include "chat_simple/src/engine/chat_store.h"
#include "chat_simple/src/engine/conversation_map.h"
#include "chat_simple/src/engine/ordered_set.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/models/user_device_info.h"
#include "toolkit/src/app_lifecycle.h"
#include "toolkit/src/tasks.h"
#include "toolkit/src/timers.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <map>
#include <set>
#include <vector>

namespace velto {

class ChatNotifications;

class VeltoChat : public QObject {
    Q_OBJECT
public:
    // What the engine needs of the rest of the app; instance() fills it from the app's services.
    struct Setup {
        // The signed-in device account, none when signed out.
        std::function<std::optional<DeviceAccount>()> account;
        QString storePath;
        ChatNotifications* notifications = nullptr;
        // Completes once this device's key has been loaded or failed to (never fails).
        std::function<QCoro::Task<>()> keysReady;
        // The system events after an event id (at most 500); throws the service's failure.
        std::function<QCoro::Task<std::vector<Json>>(qint64 after, QString token)> systemEvents;
        // The devices of a member as the service lists them.
        std::function<QCoro::Task<QList<UserDeviceInfo>>(qint64 userId, QString token)> devicesOf;
        // A local notice (title, body).
        std::function<QCoro::Task<>(QString title, QString body)> showNotice;
    };

    explicit VeltoChat(Setup setup, QObject* parent = nullptr);
    ~VeltoChat() override;
    static VeltoChat& instance();

    // Hook lists, filled once by other subsystems when they install themselves.
    std::vector<std::function<void(const QString& key, const std::optional<std::set<qint64>>& serverIds)>> goneListeners;

    // Hook slots of neighbouring subsystems, empty until start-up fills them (empty: that part is off).
    // The friends list: a friend's label, or none for one who is no friend; any member's label.
    static inline std::function<std::optional<QString>(qint64 userId)> friendLabel;
    static inline std::function<QString(qint64 userId)> labelOf;
    // The name of a circle, or none when it is unknown.
    static inline std::function<std::optional<QString>(qint64 circleId)> circleName;
    // Emoji shown in colour.
    static inline std::function<QString(const QString& text)> emojiColour;
    // Whether the self chat stays first in the chats list (true when unset).
    static inline std::function<bool()> keepYourselfAtTop;
    // Work of other subsystems that a start run and a refresh pull; each may fail.
    static inline std::function<QCoro::Task<>()> loadGroups;
    static inline std::function<QCoro::Task<>()> syncScheduled;
    static inline std::function<QCoro::Task<>()> followScheduled;
    static inline std::function<QCoro::Task<>()> syncStyle;
    static inline std::function<QCoro::Task<>()> syncMarks;
    static inline std::function<QCoro::Task<>()> refreshFriends;
    static inline std::function<QCoro::Task<>()> loadCircles;
    // Sign-out of the friends list and circles.
    static inline std::function<void()> clearFriends;
    static inline std::function<void()> clearCircles;
    // Fresh locate events raise a local notice while on.
    static inline bool announceLocateEvents = false;

    // State other subsystems read or set.
    bool syncing() const { return syncing_; }
    bool holding() const { return holding_; }
    const std::optional<QString>& openKey() const { return openKey_; }
    std::optional<std::chrono::milliseconds> pollEvery;
    std::function<bool()> keepRunningWhilePaused;
    qint64 cursor() const { return cursor_; }
    bool dedupes() const { return dedupes_; }
    const QString& deviceName() const { return deviceName_; }

    // Lifecycle.
    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> clear();
    QCoro::Task<> refresh();
    void didChangeAppLifecycleState(AppLifecycleState state);
    void notifyListeners();
    // Completes when the first catch-up of this sync has ended.
    QCoro::Task<> synced() const;

    qint64 me() const;

    // Views and names.
    const QList<Conversation>& conversations();
    QList<Conversation> listed();
    int unread() const;
    int unreadFrom() const;
    const Conversation* conversation(const QString& key) const { return conversationsByKey_.find(key); }
    const Conversation& conversationWith(qint64 userId);
    const Conversation& here();
    const Conversation& yourself();
    const Conversation& circleBox(qint64 circleId);
    QString nameOf(const Conversation& conversation) const;
    QString authorOf(const Conversation& conversation, const ChatLine& line) const;
    std::optional<QString> keyOf(const ChatLine& line) const;
    std::optional<QString> keyOfServerId(qint64 serverId) const;
    QCoro::Task<QList<UserDeviceInfo>> devicesOf(qint64 userId);
    qint64 pinnedBy(const ChatLine& line) const;
    bool isEdited(const ChatLine& line) const;

    // Line bookkeeping.
    void addLine(const QString& key, const ChatLine& line);
    void updateConversation(const QString& key, const std::function<Conversation(const Conversation&)>& change);
    void removeHere(const QString& key, const QStringList& lineIds);
    void clearHere();
    void forget(const QString& key);

    // Preview words.
    static QString wordsFor(const ChatLine& line);
    static std::optional<QString> sessionInvite(const QString& text);

    // System messages.
    QCoro::Task<> fetchSystemMessages();
    static std::optional<ChatLine> systemLineOf(const Json& event);

    // The file the store is kept in.
    const QString& storePath() const { return store_.path(); }
    // Writes a pending store write now (after the one under way); the app going to the
    // background and tests use it.
    QCoro::Task<> keepNow();

signals:
    void changed();

private:
    bool signedIn() const;
    QString token() const;
    qint64 deviceId() const;

    // Lifecycle.
    QCoro::Task<> runStart();
    void hold();
    void release();
    void markSynced();

    // Store.
    void keep();
    QCoro::Task<> write();
    QCoro::Task<> restore();
    Json storeHead() const;
    void mergeStore(ChatStore::Read read);
    void mergeOlderForm(const Json& threads);

    // Views.
    QString otherDevicesName() const;
    std::optional<ChatThread> selfThread(const Conversation& conversation) const;
    QCoro::Task<> learnDeviceName();
    static Conversation madeConversation(const QString& key, const QString& name, qint64 userId, bool historyDone);

    // Bookkeeping primitives: none tells listeners or schedules a write.
    void add(const Conversation& conversation, const ChatLine& line);
    void settle(const QString& key, const QString& localId, qint64 serverId, std::optional<Timestamp> at,
                std::optional<QString> heldFor);
    void claimOwn(qint64 serverId);
    bool changeLines(const Conversation& conversation, const std::function<bool(const ChatLine&)>& test,
                     const std::function<std::optional<ChatLine>(const ChatLine&)>& change);
    void tellGone(const QString& key, const std::optional<std::set<qint64>>& serverIds);
    void cancelRetry(const QString& lineId);

    // System messages.
    QCoro::Task<> runSystemFetch();
    void learnName(const std::vector<Json>& events);
    void announceLocate(const std::vector<ChatLine>& fresh);

    Setup setup_;
    ChatStore store_;

    ConversationMap conversationsByKey_;
    qint64 cursor_ = 0;
    bool syncing_ = false;
    bool initialised_ = false;
    bool dedupes_ = false;
    OrderedMap<qint64, qint64> pinners_;
    OrderedSet<qint64> editedIds_;
    std::map<QString, Timer> retryTimers_;
    QHash<QString, int> sendAttempts_;
    std::optional<QString> openKey_;
    bool holding_ = false;
    Timer holdTimer_;
    std::shared_ptr<Completion<>> syncedSignal_ = std::make_shared<Completion<>>();
    std::vector<std::weak_ptr<const void>> conversationsSeen_;
    QList<Conversation> conversationsOrder_;
    std::shared_ptr<Completion<>> startRun_;
    std::set<qint64> claimedOwn_;
    QString deviceName_;
    std::shared_ptr<Completion<>> systemRun_;
    bool systemAgain_ = false;
    OrderedSet<QString> removedHere_;
    OrderedSet<QString> viewedOnce_;
    std::shared_ptr<Completion<>> restoreRun_;
    Timer keepTimer_;
    std::shared_ptr<Completion<>> writeRun_;
    QSet<QString> voicemailKeys_;
};

}  // namespace velto
