#pragma once
// While the home is up its feed is fetched again every 300 s, and the bottom bar's Feed count
// follows the posts. Both stop when the home goes.
#include <QObject>
#include <chrono>
#include <functional>

namespace velto {

class Listenable;

inline constexpr std::chrono::seconds kFeedRefreshEvery{300};

// Runs `refresh` every `every` and `counted` on each change of `news`, for as long as `home`
// lives.
void followFeedWhileUp(QObject* home, std::function<void()> refresh, Listenable& news, std::function<void()> counted,
                       std::chrono::milliseconds every = kFeedRefreshEvery);

}  // namespace velto
