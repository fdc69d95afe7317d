#pragma once
// Told of every change on a navigator; the navigation history is one. A pop carries its result.
#include <QVariant>
#include <optional>

namespace velto {

class Route;

class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route* /*route*/, Route* /*previous*/) {}
    virtual void didPop(Route* /*route*/, Route* /*previous*/, const std::optional<QVariant>& /*result*/) {}
    virtual void didRemove(Route* /*route*/, Route* /*previous*/) {}
    virtual void didReplace(Route* /*newRoute*/, Route* /*oldRoute*/) {}
};

}  // namespace velto
