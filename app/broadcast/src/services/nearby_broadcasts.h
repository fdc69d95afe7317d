#pragma once
// The posts within 50 miles of this device: asked for with the device's current position and
// held for the posts page with their loading flag and the last problem's sentence. Nothing of
// it is kept on disk, and it does not follow the account: what was fetched stays until the next
// fetch.
#include "broadcast/src/models/broadcast.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class VeltoAccount;

class NearbyBroadcasts : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{10};
    static constexpr int kMiles = 50;

    NearbyBroadcasts(VeltoAccount& account, std::unique_ptr<ApiClient> api);
    ~NearbyBroadcasts() override;
    static NearbyBroadcasts& instance();

    const QList<Broadcast>& posts() const { return posts_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& problem() const { return problem_; }

    // Never fails: a failure keeps the former posts and sets problem(). Returns at once while
    // a fetch runs and when nobody is signed in.
    QCoro::Task<> refresh();
    // The post with this id, when held, is marked viewed; says changed() once if it was not.
    void markViewed(qint64 id);

signals:
    void changed();

private:
    VeltoAccount& account_;
    std::unique_ptr<ApiClient> api_;
    QList<Broadcast> posts_;
    bool loading_ = false;
    std::optional<QString> problem_;
};

}  // namespace velto
