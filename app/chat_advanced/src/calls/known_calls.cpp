/*
 * Forgets finished calls by age, during lookup, and trims the two id sets by count, during
 * insertion.
 */
#include "chat_advanced/src/calls/known_calls.h"

#include "toolkit_core/src/clock.h"

namespace velto {

bool KnownCalls::isOver(const QString& callId) {
    const qint64 now = Clock::nowUtc().micros();
    // Whole seconds are compared: with 60 kept, an entry 60.9 s old counts as 60 and stays, one 61
    // s old goes.
    std::erase_if(over_, [&](const auto& entry) { return (now - entry.second.micros()) / 1000000 > overKept_.count(); });
    return over_.contains(callId);
}

void KnownCalls::putOver(const QString& callId) {
    // A repeated end keeps the first time, so it does not prolong the entry.
    if (!over_.contains(callId)) over_[callId] = Clock::nowUtc();
}

void KnownCalls::rememberSeen(const QString& signalId) {
    seenIds_.insert(signalId);
    while (seenIds_.size() > seenKept_) seenIds_.remove(seenIds_.values().front());
}

bool KnownCalls::tellOnce(const QString& callId) {
    if (toldElsewhere_.contains(callId)) return false;
    toldElsewhere_.insert(callId);
    while (toldElsewhere_.size() > toldKept_) toldElsewhere_.remove(toldElsewhere_.values().front());
    return true;
}

}  // namespace velto
