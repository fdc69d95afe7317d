#include "broadcast/src/services/kept_broadcasts.h"

#include "broadcast/src/services/broadcasts.h"

#include "account/src/services/kept_json.h"
#include "platform/src/json.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto {

namespace {

Json listJson(const QList<Broadcast>& posts) {
    Json list = Json::array();
    for (const Broadcast& post : posts) list.push_back(post.toJson());
    return list;
}

}  // namespace

KeptBroadcasts::KeptBroadcasts(Broadcasts& posts, Preferences& prefs) : posts_(posts), prefs_(prefs) {}

void KeptBroadcasts::keep() {
    if (posts_.accountId() <= 0 || timer_.isActive()) return;
    timer_ = Timer::singleShot(Broadcasts::kKeepEvery, [this] { keepNow(); }, &posts_);
}

// On the way out of an account or the app the write is made before this returns, so it lands
// before the account's documents go and before the process ends.
void KeptBroadcasts::keepWaiting() {
    // Waiting for its time, or still being made off the loop.
    if (!timer_.isActive() && !keeping_) return;
    timer_.cancel();
    keeping_ = false;
    if (posts_.accountId() <= 0) return;
    ++keeps_;  // a document still being made off the loop is older than this one
    KeptJson::write(prefs_, KeptJson::accountKey(posts_.accountId(), Broadcasts::kKept),
                    document(posts_.mine(), posts_.feed(), posts_.saved(), posts_.passedOn()));
}

void KeptBroadcasts::leaveAccount() {
    // Once the account has left this device its documents are gone and stay gone.
    const qint64 id = posts_.accountId();
    if (id > 0 && prefs_.contains(KeptJson::accountKey(id, Broadcasts::kKept))) keepWaiting();
    timer_.cancel();
    keeping_ = false;
}

void KeptBroadcasts::keepNow() {
    timer_.cancel();
    if (posts_.accountId() <= 0) return;
    startTask(QStringLiteral("broadcasts kept"), keepOffTheLoop());
}

Json KeptBroadcasts::document(const QList<Broadcast>& mine, const QList<Broadcast>& feed, const QList<Broadcast>& saved,
                              const QList<Broadcast>& passedOn) {
    return Json{{"mine", listJson(mine)}, {"feed", listJson(feed)}, {"saved", listJson(saved)}, {"passedOn", listJson(passedOn)}};
}

// A feed of thousands of posts takes longer than a frame to put into words: the lists (never
// changed in place, so a worker may read them) are written out on a worker, and the file on the
// preferences' writer. Only the newest document of the account goes in.
QCoro::Task<> KeptBroadcasts::keepOffTheLoop() {
    const quint64 keep = ++keeps_;
    const qint64 id = posts_.accountId();
    keeping_ = true;
    QPointer<Broadcasts> self(&posts_);
    auto writing = offLoop([mine = posts_.mine(), feed = posts_.feed(), saved = posts_.saved(), passedOn = posts_.passedOn()] {
        return QString::fromUtf8(json::dump(document(mine, feed, saved, passedOn)));
    });
    const QString text = co_await writing;
    if (!self || keeps_ != keep || posts_.accountId() != id) co_return;
    keeping_ = false;
    if (!prefs_.setTextInBackground(KeptJson::accountKey(id, Broadcasts::kKept), text))
        debugLine(QStringLiteral("broadcasts kept: not written"));
}

}  // namespace velto
