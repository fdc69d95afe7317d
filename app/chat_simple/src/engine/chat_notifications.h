#pragma once
// The member's per-chat notice choices on this device (muted chats and when each mute ends,
// each chat's message sound, the chats whose calls go to voicemail), kept in the preferences so
// that the background push handler reads them without the chat engine, and the system notice
// of a friend's new line. The chat engine shows lines after a received batch; the push handler
// turns a pushed message into the same notice.
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timestamp.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoNotifications;

class ChatNotifications {
public:
    static inline const QString mutedKey = QStringLiteral("velto_chat.muted");
    static inline const QString muteEndsKey = QStringLiteral("velto_chat.mute_ends");
    static inline const QString soundsKey = QStringLiteral("velto_chat.sounds");
    static inline const QString voicemailKey = QStringLiteral("velto_chat.calls_to_voicemail");

    // The friends list as the notices read it: a member's display label, and its one-time
    // restore that a pushed notice waits for so that its title names the sender.
    class Friends {
    public:
        virtual QString labelOf(qint64 userId) const = 0;
        virtual QCoro::Task<> restore() = 0;

    protected:
        ~Friends() = default;
    };

    // The hook slot of the friends list; none: notices name no one.
    struct Hooks {
        Friends* friends;
        VELTO_HOOK_FIELDS(friends)
    };
    static inline Hooks hooks;

    ChatNotifications(Preferences& prefs, VeltoNotifications& notices);
    static ChatNotifications& instance();

    // One notice id per friend, 100000 to 999999.
    static int noticeIdOf(qint64 userId);

    QCoro::Task<> showLine(qint64 userId, std::optional<qint64> messageId, QString words);
    QCoro::Task<> showFromPush(Json data);
    static std::optional<Json> messageOf(const Json& data);
    static QString wordsOf(const Json& message);
    static std::optional<qint64> peerOf(const QString& payload);
    QCoro::Task<> clearFor(qint64 userId);

    QMap<QString, QString> sounds();
    void setSound(const QString& chatKey, const std::optional<QString>& sound);
    QSet<QString> mutedChats();
    QMap<QString, Timestamp> muteEnds();
    void setMuted(const QString& chatKey, bool muted, std::optional<Timestamp> until);
    QSet<QString> callsToVoicemail();
    void setCallsToVoicemail(const QString& chatKey, bool on);

private:
    Preferences& prefs_;
    VeltoNotifications& notices_;
};

}  // namespace velto
