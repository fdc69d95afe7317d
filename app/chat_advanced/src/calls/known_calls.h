#pragma once
// What the call engine remembers beyond one call: the calls that are over (for a while), the
// ids of the signals already taken, the calls a call notification announced before their offer
// (and whether the member answers them), and the calls whose end was told to the member's
// other devices.
#include "chat_simple/src/engine/ordered_set.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <cstddef>
#include <map>

namespace velto {

class KnownCalls {
public:
    KnownCalls(std::chrono::seconds overKept, size_t seenKept, size_t toldKept)
        : overKept_(overKept), seenKept_(seenKept), toldKept_(toldKept) {}

    // Calls over longer ago than `overKept` are forgotten first.
    bool isOver(const QString& callId);
    void putOver(const QString& callId);

    bool seen(const QString& signalId) const { return seenIds_.contains(signalId); }
    // Keeps the last `seenKept` ids.
    void rememberSeen(const QString& signalId);

    void expect(const QString& callId, bool answer) { expected_.insert(callId, answer); }
    void unexpect(const QString& callId) { expected_.remove(callId); }
    // Whether a notification announced the call and the member answers it.
    bool answers(const QString& callId) const { return expected_.value(callId, false); }
    // The same, and the call is expected no more.
    bool takeAnswer(const QString& callId) { return expected_.take(callId); }

    // True the first time for a call (of the last `toldKept`).
    bool tellOnce(const QString& callId);

private:
    std::chrono::seconds overKept_;
    size_t seenKept_;
    size_t toldKept_;
    std::map<QString, Timestamp> over_;
    OrderedSet<QString> seenIds_;
    QHash<QString, bool> expected_;
    OrderedSet<QString> toldElsewhere_;
};

}  // namespace velto
