#pragma once
// While the home is up its feed is fetched once its friends are read (the feed asks each friend
// for their posts) and again every 300 s, and the bottom bar's Feed count follows the posts. All
// of it stops when the home goes.
#include <QObject>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class Listenable;

inline constexpr std::chrono::seconds kFeedRefreshEvery{300};

// Runs `refresh` once the task `friendsRead` makes has ended, then every `every`, and `counted` on
// each change of `news`, for as long as `home` lives.
void followFeedWhileUp(QObject* home, std::function<QCoro::Task<>()> friendsRead, std::function<void()> refresh,
                       Listenable& news, std::function<void()> counted, std::chrono::milliseconds every = kFeedRefreshEvery);

}  // namespace velto
