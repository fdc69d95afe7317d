#pragma once
// What a member does with live locations in a chat: send where they are once or live, ask a
// friend for theirs when this device has none, open a friend's live location, share back to see
// one the service holds back, start the share a mutual agreement calls for, share with several
// people from the map's sheet, and stop. The running shares belong to LiveLocationSharer.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"

#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoChat;

namespace liveflows {

// The lengths a live share may have, in minutes; -1 until stopped.
inline constexpr qint64 lengths[] = {15, 60, 480, 1440, -1};
inline constexpr int tries = 3;

// The location sheet: 0 for once, a length for live, none when closed.
QCoro::Task<std::optional<qint64>> chooseLength(const QWidget* context, std::optional<qint64> inUse, bool isHere, bool liveOnly);

QCoro::Task<> runLiveLocation(QWidget* context, ChatHandle handle);
QCoro::Task<> shareMyLocation(QWidget* context, ChatHandle handle);
std::optional<ChatLine> theirLiveLocation(qint64 userId, VeltoChat& chat);
QCoro::Task<> openTheirLiveLocation(QWidget* context, qint64 userId);
// True when the member now sees the friend's location.
QCoro::Task<bool> shareLocationBack(QWidget* context, QString key, ChatLine line, VeltoChat& chat);
QCoro::Task<bool> seeAnsweredRequest(QString key, ChatLine line, VeltoChat& chat);
// None when the live location now goes to that friend, else why not.
QCoro::Task<std::optional<QString>> startLiveForMutual(QObject* context, qint64 userId, VeltoChat& chat);
// True when sharing started with at least one person.
QCoro::Task<bool> shareLiveLocationWith(QWidget* context, QSet<qint64> leave, VeltoChat& chat);
// True when there is nothing more to do.
QCoro::Task<bool> stopLiveLocationWith(QWidget* context, qint64 userId, VeltoChat& chat);
ChatMessageAction stopSharingAction();

// The tries dialog of sharing back: its title and text, and "OK".
QCoro::Task<> tellShareBack(const QWidget* context, QString title, QString text);

// The failed tries of sharing back, by the friend's line id; for tests.
int shareBackTries(const QString& lineId);

}  // namespace liveflows

}  // namespace velto
