#pragma once
// What is written to a circle goes to each of its people in the member's own chat with them.
// The circle page writes into the circle's box on this device; this watches the box, sends each
// new line (an album as its head and the lines added to it) to every member in turn, one line
// after another, skips people this account appears offline to, empties the box (a line that
// reached nobody stays there, marked failed, to be sent again), records one
// "sent" entry in the circle's history and says in one banner what happened. It outlives the
// page that made it until the sends it queued are done.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/groups/circle_members.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppearOffline;
class VeltoChat;
class VeltoCircles;

class CircleFanOut : public std::enable_shared_from_this<CircleFanOut> {
public:
    // Hook slot: true while a transcript of the line is being made on this device; the copies
    // wait for it (at most two minutes). Nothing waits while it is empty.
    struct Hooks {
        std::function<bool(const ChatLine& line)> transcriptWriting;
        VELTO_HOOK_FIELDS(transcriptWriting)
    };
    static inline Hooks hooks;
    static constexpr int transcriptWaits = 120;

    struct Services {
        VeltoChat& chat;
        VeltoCircles& circles;
        AppearOffline& offline;
        const CircleMembers& members;
    };

    // `say` shows a banner; it is dropped once the page is gone (see stopSaying).
    static std::shared_ptr<CircleFanOut> start(Services services, qint64 circleId, std::function<void(QString)> say);
    // The page closed: no banners from here on; queued sends still run.
    void stopSaying() { say_ = nullptr; }
    // Takes the box lines not taken in hand yet into the queue; the page calls it on every
    // change of the engine while it is shown.
    void boxChanged();
    // True while nothing is queued or being sent.
    bool idle() const { return queued_ == 0; }

private:
    struct Send {
        QList<qint64> members;
        QSet<qint64> offline;
        QSet<qint64> sent;
        QSet<qint64> failed;
        QList<ChatLine> handled;
    };

    CircleFanOut(Services services, qint64 circleId, std::function<void(QString)> say);
    QString boxKey() const;
    std::optional<ChatLine> staged(const QString& lineId) const;
    QList<ChatLine> albumOf(const ChatLine& head) const;
    QCoro::Task<> runStep(QString lineId);
    QCoro::Task<> sendOn(QString lineId);
    QCoro::Task<> sendLine(ChatLine line, Send& send);
    // Marks box lines that reached nobody failed and lets them be taken in hand again.
    void keepFailed(const QStringList& lineIds);
    void say(const QString& text) const;
    static QString banner(const Send& send, qsizetype got);

    Services services_;
    qint64 circleId_;
    std::function<void(QString)> say_;
    QSet<QString> seen_;
    SerialQueue chain_;
    int queued_ = 0;
    // A box line's server id to each member's copy of it, so the rest of an album is added to
    // the member's own copy of its head.
    QHash<qint64, QHash<qint64, qint64>> album_;
};

}  // namespace velto
