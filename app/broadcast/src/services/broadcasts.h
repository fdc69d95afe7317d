#pragma once
// The posts service: the signed-in member's own posts, the feed of own and mutual friends'
// posts, saved posts and posts passed on by people who are not friends. The lists are kept per
// account (the kept document "broadcasts") so that the feed shows at once after a restart, and
// fetched again from the service by refresh. It answers which posts are unseen and how many new
// replies there are, and says changed() on every change. It also makes, changes, saves,
// reacts to and replies to posts on the service, and keeps their media files on this device.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/models/broadcast_person.h"
#include "broadcast/src/models/broadcast_reply.h"
#include "broadcast/src/services/broadcast_media_files.h"
#include "broadcast/src/services/broadcast_uploads.h"
#include "broadcast/src/services/cleared_posts.h"
#include "broadcast/src/services/kept_broadcasts.h"
#include "broadcast/src/services/palette_assets.h"

#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string_view>

namespace velto {

class ApiClient;
class NearbyBroadcasts;
class Preferences;
class VeltoAccount;
class VeltoZavevid;

class Broadcasts : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{10};
    static constexpr std::chrono::seconds kUploadTimeout{300};
    static const QString kTooBig;
    static constexpr int kFriendCallsAtOnce = 4;
    static const QString kKept;
    // The kept document is written at most once in this time while changes come.
    static constexpr std::chrono::seconds kKeepEvery{2};

    struct Services {
        VeltoAccount& account;
        VeltoZavevid& zavevid;
        Preferences& prefs;
    };
    Broadcasts(Services services, std::unique_ptr<ApiClient> api);
    ~Broadcasts() override;
    static Broadcasts& instance();

    qint64 accountId() const { return accountId_; }
    const QList<Broadcast>& mine() const { return mine_; }
    const QList<Broadcast>& feed() const { return feed_; }
    const QList<Broadcast>& saved() const { return saved_; }
    const QList<Broadcast>& passedOn() const { return passedOn_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }

    // Never fails; failures land in error(). Asked while a sync runs, it returns at once and
    // asks for one more sync after the running one, so a change made meanwhile is fetched.
    QCoro::Task<> refresh();
    // Awaits a sync that starts after this call: for callers that changed a post and must see
    // their change in the lists. Never fails.
    QCoro::Task<> sync();
    // Reads the account's kept document, at most once per account.
    QCoro::Task<> restore();

    bool unseen(const Broadcast& post) const;
    bool hasUnseen(qint64 userId) const;
    int unseenCount() const;
    qint64 repliesNewCount() const;

    // The member picture's post marks: the dashed ring for a member with unseen posts in the
    // feed (and for the member's own live post), the badge for anyone with a post in the feed.
    bool ringFor(qint64 userId) const;
    bool badgeFor(qint64 userId) const;
    // Fills the member picture's post slots from the one service (or `service`), so pictures
    // redraw when posts change. Start-up calls it before the account loads, so pictures ask the
    // one service only once something else has made it.
    static void ringPictures();
    static void ringPictures(Broadcasts& service);
    // Says changed() whenever the one service does; there before the service is made.
    static Listenable& news();

    // One member's posts as the service lists them for this member; nothing is stored. A
    // refused call gives an empty list; an answer that cannot be read fails.
    QCoro::Task<QList<Broadcast>> ofMember(qint64 userId);
    // Every post that carries a palette, one per post id, newest first: the service's palette
    // list and the member's own lists.
    QList<Broadcast> palettes() const;
    PaletteAssets& paletteAssets() const { return *paletteAssets_; }

    // Posting and changing posts. Each completes after the refresh that follows it, and passes
    // the service's refusal (or a time-out) on; a file that cannot be read fails before
    // anything is sent, and an upload the service finds too big fails with kTooBig.
    QCoro::Task<> post(NewBroadcast draft);
    QCoro::Task<> update(Broadcast post, BroadcastEdit edit);
    QCoro::Task<> repost(Broadcast post, int hours, bool permanent);
    // Deletes the post; it leaves the own posts and the feed.
    QCoro::Task<> remove(Broadcast post);

    // The post as it now is. setRoute shows the choice at once and puts the former one back
    // when the service refuses it.
    QCoro::Task<Broadcast> setSaved(Broadcast post, bool saved);
    QCoro::Task<Broadcast> setRoute(Broadcast post, bool allow);
    QCoro::Task<Broadcast> react(Broadcast post, QStringList kinds, QMap<QString, qint64> times);

    QCoro::Task<std::optional<BroadcastReply>> reply(Broadcast post, QString text, bool isPublic);
    QCoro::Task<QList<BroadcastReply>> replies(Broadcast post);
    // Approves or declines a reply, then starts a refresh.
    QCoro::Task<> decide(Broadcast post, BroadcastReply reply, bool approve);
    QCoro::Task<QList<BroadcastView>> views(Broadcast post);
    // Marks another member's post viewed here (in the followed nearby posts too) and tells the
    // service; a failure is only logged.
    QCoro::Task<> markViewed(Broadcast post);
    // The nearby posts whose copies markViewed marks as well.
    void followNearby(NearbyBroadcasts& nearby);

    // The posts' media kept on this device (broadcast_media_files.h).
    BroadcastMediaFiles& media() { return media_; }

    // The post with the same id takes the given one's place in the feed, saved and passed-on
    // lists (own posts come back with the next sync).
    void replace(const Broadcast& post);
    // The account's kept document, written off the UI loop (kept_broadcasts.h).
    KeptBroadcasts& kept() { return kept_; }

signals:
    void changed();

private:
    void accountChanged();
    void restoreKept(qint64 id);
    QCoro::Task<> syncOnce();
    // What a list that arrives but cannot be read gives: no list (as a refused call does), or
    // the failure.
    enum class Unreadable { noList, fails };
    // The list at `path`; none when the service refuses the call.
    QCoro::Task<std::optional<QList<Broadcast>>> listOrNone(QString path, QString token, Unreadable unreadable);
    // The mutual friends' posts, kFriendCallsAtOnce calls at a time; a friend whose call is
    // refused keeps the posts the feed held.
    QCoro::Task<QList<Broadcast>> friendsPosts(QList<qint64> friendIds, QString token);
    qint64 signedInId() const;
    QString token() const;
    QCoro::Task<> sendForm(QString path, BroadcastForm form);
    QCoro::Task<Json> sendJson(QString method, QString path, Json body);

    Services services_;
    std::unique_ptr<ApiClient> api_;
    qint64 accountId_ = 0;
    QList<Broadcast> mine_;
    QList<Broadcast> feed_;
    QList<Broadcast> saved_;
    QList<Broadcast> passedOn_;
    bool busy_ = false;
    std::optional<QString> error_;
    bool restored_ = false;
    // What was cleared elsewhere; its counts by author are made again after every change.
    ClearedPosts marks_;
    CoalescedRun syncs_;
    BroadcastMediaFiles media_;
    QMetaObject::Connection listening_;
    QPointer<NearbyBroadcasts> nearby_;
    KeptBroadcasts kept_;
    PaletteAssets* paletteAssets_;
};

}  // namespace velto
