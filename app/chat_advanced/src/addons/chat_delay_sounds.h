#pragma once
// Three small settings of one chat: an automatic delay on every text the member writes there, the
// sound a friend's new messages make (kept and shown; this platform plays no tones), and the
// notifications card of a member's page that mutes their chat and picks that sound.
#include "chat_ui/src/extensions/chat_items.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class Conversation;
class Preferences;
class VeltoChat;

namespace chat_delay {
inline const QString lastMinutesKey = QStringLiteral("velto_chat.auto_delay_last_minutes");
constexpr qint64 maxMinutes = 10080;
}  // namespace chat_delay

// The engine's send delay: the chat's minutes while the advanced interface is in force.
std::optional<std::chrono::milliseconds> autoDelayFor(const Conversation& conversation);
// "Delayed 90 min", "Delayed 2 h".
QString delayedLabel(qint64 minutes);
// "1 minute", "5 minutes".
QString minutesWords(qint64 minutes);
// The remembered delay when it is from 1 to 10080, else 5.
qint64 lastDelayMinutes(Preferences& prefs);

QCoro::Task<> askAutoDelay(QWidget* context, QString key, VeltoChat& chat, Preferences& prefs);
QCoro::Task<> chooseMessageSound(QWidget* context, QString key, VeltoChat& chat);
// The sound new lines in these chats make: the first chat's that is not silenced, the default
// (an empty inner value) for a chat without one; none when every chat is silenced.
std::optional<std::optional<QString>> newsSoundOf(const QStringList& keys, VeltoChat& chat);
// Plays that sound while the advanced interface is in force.
void playNewsSound(const QStringList& keys, VeltoChat& chat);

ChatComposerTool delayedTool();
ChatMenuItem autoDelayMenuItem();
ChatMenuItem messageSoundMenuItem();
QWidget* autoDelayCard(QWidget* parent, const QString& key);
QWidget* messageSoundCard(QWidget* parent, const QString& key);
QWidget* autoDelayCard(QWidget* parent, const QString& key, VeltoChat& chat, Preferences& prefs);
QWidget* messageSoundCard(QWidget* parent, const QString& key, VeltoChat& chat);

// The notifications card of a member's page; nothing for no member or the member themself.
QWidget* profileNotificationsCard(QWidget* parent, qint64 userId);
QWidget* profileNotificationsCard(QWidget* parent, qint64 userId, VeltoChat& chat);

}  // namespace velto
