/*
 * Hangs the repeating refresh, the news connection and the first-feed task on one child object of
 * the home, so that Qt's parent ownership ends them with it.
 */
#include "one/src/feed_refresh.h"

#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"

namespace velto {

namespace {

// Holds the periodic timer; a child of the home, so it ends with it.
class FeedFollower : public QObject {
public:
    FeedFollower(QObject* home, std::function<void()> refresh, std::chrono::milliseconds every)
        : QObject(home), timer_(Timer::periodic(every, std::move(refresh), this)) {}

private:
    Timer timer_;
};

}  // namespace

void followFeedWhileUp(QObject* home, std::function<QCoro::Task<>()> friendsRead, std::function<void()> refresh,
                       Listenable& news, std::function<void()> counted, std::chrono::milliseconds every) {
    // The timer is made before the friends are read, so a read that takes longer than `every` sees
    // a periodic refresh first. `refresh` is copied, as the task below needs it too.
    auto* follower = new FeedFollower(home, refresh, every);
    QObject::connect(&news, &Listenable::changed, follower, std::move(counted));
    startOwnedTask(follower, QStringLiteral("first feed"), [friendsRead = std::move(friendsRead), refresh]() -> QCoro::Task<> {
        auto reading = friendsRead();
        co_await reading;
        refresh();
    });
}

}  // namespace velto
