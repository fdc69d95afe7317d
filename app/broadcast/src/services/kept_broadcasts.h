#pragma once
// Writes the posts service's lists to the account's kept document ("broadcasts"): at most once
// in Broadcasts::kKeepEvery while changes come, off the UI loop, and at once on the way out of
// an account or the app.
#include "toolkit_core/src/json_value.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace velto {

class Broadcasts;
class Preferences;
struct Broadcast;

class KeptBroadcasts {
public:
    KeptBroadcasts(Broadcasts& posts, Preferences& prefs);

    // Writes once the time has passed, together with every change asked for meanwhile; callers
    // do not wait for it. A write still waiting is made at once after a sync, before an account
    // change and when the app quits.
    void keep();
    // Starts writing now, off the UI loop, taking in a write that was waiting; its memory and
    // file follow within moments.
    void keepNow();
    // Makes the write keep() left waiting, if any, before it returns.
    void keepWaiting();
    // Before the account changes: the former account's last change goes to its own document,
    // unless the account has already left this device; nothing is left waiting.
    void leaveAccount();

private:
    QCoro::Task<> keepOffTheLoop();
    static Json document(const QList<Broadcast>& mine, const QList<Broadcast>& feed, const QList<Broadcast>& saved,
                         const QList<Broadcast>& passedOn);

    Broadcasts& posts_;
    Preferences& prefs_;
    Timer timer_;
    // Counts the kept documents begun, so that a late one does not overwrite a newer one.
    quint64 keeps_ = 0;
    bool keeping_ = false;
};

}  // namespace velto
