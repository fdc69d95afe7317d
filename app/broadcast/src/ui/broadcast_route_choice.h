#pragma once
// The two pass-on switches: under one post, whether the member passes that post on to their
// own friends; at the top of the friends' posts, whether the member passes friends' posts on to
// their other friends at all. Each shows the new value while it is sent and the stored one
// after; a refused change is a banner.
#include "broadcast/src/models/broadcast.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;

namespace velto {

class Broadcasts;
class VeltoProfile;

// Shows nothing for a post the service offers no passing on for. It follows the posts
// service: the post with the same id there takes the given one's place.
class BroadcastRouteChoice : public QWidget {
    Q_OBJECT
public:
    explicit BroadcastRouteChoice(Broadcast post, QWidget* parent = nullptr);
    BroadcastRouteChoice(Broadcast post, Broadcasts& posts, QWidget* parent = nullptr);

    const Broadcast& post() const { return post_; }
    void setPost(Broadcast post);
    bool isBusy() const { return busy_; }

private:
    void follow();
    void redraw();
    void choose(bool allow);

    Broadcast post_;
    Broadcasts& posts_;
    QCheckBox* box_;
    bool busy_ = false;
};

class ZavevidOfZavevidChoice : public QWidget {
    Q_OBJECT
public:
    explicit ZavevidOfZavevidChoice(QWidget* parent = nullptr);
    ZavevidOfZavevidChoice(VeltoProfile& profile, Broadcasts& posts, QWidget* parent = nullptr);

    // The value being sent, shown in place of the profile's until the change has ended.
    const std::optional<bool>& pending() const { return pending_; }

private:
    void redraw();
    void choose(bool on);

    VeltoProfile& profile_;
    Broadcasts& posts_;
    QCheckBox* box_;
    std::optional<bool> pending_;
};

}  // namespace velto
