#pragma once
// The unsent texts of the member's chats, kept on the device and shared with the member's
// other devices through the service's draft calls. Each chat has at most one current draft
// (what stands in the composer) and any number of saved drafts put aside to send later. Texts
// travel sealed for the member's own devices; on the device they are kept plain in a
// per-account preference document. Changes reach the service 2 s after the last of a burst.
// The chats list shows them; the conversation page reads and writes them.
#include "api_client/src/api_client.h"
#include "platform/src/json.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;
class Preferences;

struct ChatDraft {
    QString id;
    QString conversation;  // the chat key
    QString text;          // plain
    bool secure = false;   // to be sent as a "Guarantee read" message
    bool current = false;
    Timestamp updatedAt{};

    Json toJson() const;
    // None unless "id", "conversation" and "text" are texts; the text is opened with `keys`.
    static std::optional<ChatDraft> fromJson(const Json& value, const MessageKeys& keys);

    bool operator==(const ChatDraft&) const = default;
};

// Who is signed in, as the drafts need it: user id 0 when nobody is.
struct DraftsAccount {
    qint64 userId = 0;
    QString token;
};

class ChatDrafts : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSyncDelay{2};

    ChatDrafts(Preferences& prefs, ApiClient& api, MessageKeys& keys, std::function<DraftsAccount()> account,
               QObject* parent = nullptr);

    // "c-" and the chat key with every character but letters, digits and "-" made "-", at most
    // 36 characters.
    static QString currentId(const QString& chatKey);
    // The process-wide one, on the signed-in account and this device's preferences.
    static ChatDrafts& instance();

    // Reads the signed-in account's drafts once (switching when the account changed), then
    // starts a sync without waiting for it.
    QCoro::Task<> load();

    std::optional<ChatDraft> current(const QString& chatKey) const;
    QString currentText(const QString& chatKey) const;
    bool currentUploaded(const QString& chatKey) const;
    void setCurrent(const QString& chatKey, const QString& text, bool secure);
    ChatDraft saveAside(const QString& chatKey, const QString& text, bool secure);
    // Newest first.
    QList<ChatDraft> saved(const QString& chatKey) const;
    void remove(const QString& id);

    // One synchronisation run; never fails. A run asked for during a run follows it, however
    // many ask meanwhile, and the caller awaits that one.
    QCoro::Task<> sync();
    bool syncing() const { return syncRun_.isRunning(); }

    const QStringList& toSend() const { return toSend_; }
    const QStringList& toDelete() const { return toDelete_; }

signals:
    void changed();

private:
    qsizetype indexOf(const QString& id) const;
    void put(const ChatDraft& draft);
    void drop(const QString& id);
    void afterChange();
    void loadHere();
    void keep();
    QCoro::Task<> syncOnce();
    QCoro::Task<> runSync(DraftsAccount account);
    QCoro::Task<bool> upload(const DraftsAccount& account, const ChatDraft& draft);
    bool merge(const QList<ChatDraft>& fromService);

    Preferences& prefs_;
    ApiClient& api_;
    MessageKeys& keys_;
    std::function<DraftsAccount()> account_;
    qint64 userId_ = 0;
    bool loaded_ = false;
    QList<ChatDraft> drafts_;
    QStringList toSend_;
    QStringList toDelete_;
    QHash<QString, Timestamp> serverTimes_;
    Timer syncTimer_;
    // Last: it goes first, so no run starts on a half-destroyed object.
    CoalescedRun syncRun_{[this] { return syncOnce(); }};
};

}  // namespace velto
