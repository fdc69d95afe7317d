#pragma once
// The call engine's way out by chat: every signal is stamped with a fresh id, sealed and posted
// as its "BWCALL1 " pieces. Signals queued with signal() leave in the order they were asked
// for; a bye is posted again every 3 s until the other side acknowledges it (or for 60 s), and
// acknowledgements by chat go out at most once in 2 s per call.
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_simple/src/engine/ordered_set.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>

namespace velto {

class CallSignalCodec;

class CallSignalPost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds byeEvery{3};
    static constexpr std::chrono::seconds byeFor{60};
    static constexpr std::chrono::seconds ackAtMostEvery{2};
    static constexpr std::chrono::seconds ackNotesKept{300};
    static constexpr size_t answeredKept = 50;

    // `post` sends one chat text to a member as it is.
    CallSignalPost(CallSignalCodec& codec, std::function<QCoro::Task<>(qint64 to, QString body)> post,
                   QObject* parent = nullptr);

    // 16 lower-case hexadecimal characters from the secure random source.
    static QString newId();

    // Queued behind earlier signal() sends; the caller that awaits sees its failure.
    QCoro::Task<> signal(CallSignal signal, qint64 to);
    // Posted at once, not queued; nothing when `to` is not above 0.
    QCoro::Task<> send(CallSignal signal, qint64 to);

    // Posts the bye now (awaited) and repeats it until acknowledged.
    QCoro::Task<> sendBye(QString callId, QString reason, qint64 to);
    // Acknowledges a received bye by chat, unless that was done for this call in the last 2 s.
    void ackBye(const QString& callId, qint64 fromUserId);
    // Their acknowledgement of our bye came: the repeats stop. One from another member than
    // the bye went to changes nothing.
    void byeAnswered(const QString& callId, qint64 fromUserId);
    bool repeatingBye(const QString& callId) const { return byes_.contains(callId); }

private:
    struct ByeRepeat {
        Timer timer;
        Timestamp start;
        QString reason;
        qint64 to = 0;
        bool posting = false;
        quint64 generation = 0;
    };
    QCoro::Task<> postBye(QString callId, quint64 generation);
    void repeatBye(const QString& callId, quint64 generation);

    CallSignalCodec& codec_;
    std::function<QCoro::Task<>(qint64, QString)> post_;
    SerialQueue sendChain_;
    std::map<QString, ByeRepeat> byes_;
    quint64 byeGenerations_ = 0;
    OrderedSet<QString> byesAnswered_;
    std::map<QString, Timestamp> ackedAt_;
};

}  // namespace velto
