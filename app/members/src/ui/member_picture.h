#pragma once
// The one round avatar of a member across the app: the picture they set, or the one the
// viewer chose for them, or an initials disc; with status on, also the presence half rings,
// the post ring and badge and the battery badge. It draws at once from memory; pictures are
// decoded off the UI loop at the drawn size, and a stale answer is asked for again through
// the member pictures cache (shared by every avatar of that member) when it is first painted,
// and every 600 s from then on, so a long list asks only for what is seen. News of a picture
// reaches only the avatars of that member. Callers that need a tap wrap it; it handles only
// taps on its post badge.
#include "account/src/services/member_presences.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/avatar_images.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/member_batteries.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace velto {

class ChosenPictures;
class MemberBatteries;
class MemberPictureRoutes;

struct MemberPictureOptions {
    bool showKept = false;    // the viewer's chosen picture, in use or not (wins over theirsOnly)
    bool theirsOnly = false;  // never a chosen picture
    qint64 userId = 0;
    std::optional<QString> name{};  // the initials come from it
    double radius = 20;           // the picture is a square of twice this
    bool withStatus = false;      // rings, post marks and the battery badge
};

// What an element reads: the app's services, or a test's own.
struct MemberPictureSources {
    MemberPictures* pictures = nullptr;
    ChosenPictures* chosen = nullptr;
    MemberPresences* presences = nullptr;
    MemberBatteries* batteries = nullptr;
    QObject* appearOffline = nullptr;  // notifies changed()
    std::function<qint64()> ownId;
    std::function<bool()> hiddenFromEveryone;

    static MemberPictureSources app();
};

struct Theme;

class MemberPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAskEvery{600};
    using FacePainter = std::function<void(QPainter& painter, const QRectF& box)>;

    // Hook slots, set once at start-up; each feature is off while its slot is empty.
    struct Hooks {
        // Whether the member has posts to see (the dashed ring) and a current post (the badge).
        std::function<bool(qint64 userId)> ringWhen;
        std::function<bool(qint64 userId)> badgeWhen;
        // The posts service, which notifies changed(); the post marks show only while it is set.
        QPointer<QObject> posts;
        // The member page's posts card; while set, the post badge opens it through openCard.
        QString postsCard;
        std::function<void(QWidget* context, qint64 userId, std::optional<QString> name)> openCard;
        // The colour the viewer gave a person, if any.
        std::function<std::optional<QColor>(qint64 userId)> personColour;
        VELTO_HOOK_FIELDS(ringWhen, badgeWhen, posts, postsCard, openCard, personColour)
    };
    static inline Hooks hooks;

    explicit MemberPicture(MemberPictureOptions options, QWidget* parent = nullptr);
    MemberPicture(MemberPictureOptions options, MemberPictureSources sources, QWidget* parent = nullptr);
    ~MemberPicture() override;

    const MemberPictureOptions& options() const { return options_; }
    // Shows another member; the previous member's picture is dropped at once.
    void setUserId(qint64 userId);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The picture's square inside the element; badges stand outside it.
    QRectF square() const;
    // Whether a picture (not the initials) is drawn now.
    bool showsPicture() const { return drewPicture_; }
    // Whether the post badge shows and takes a tap, and that tap: the member page's posts card.
    bool opensPosts() const { return hasPostBadge() && badgeOpens(); }
    void openPosts();

    // A member's picture with status in `square`, as the element draws it, for lists that paint
    // their rows: the presence half rings, the post ring and badge while the posts hook is set,
    // and the battery badge of a shared battery, which stand outside the square by a little;
    // `face` paints the picture or the initials into the box it is given.
    static void paintWithStatus(QPainter& painter, const QRectF& square, qint64 userId, const MemberPictureSources& sources,
                                const Theme& theme, const FacePainter& face);
    // What a screen reader hears of those layers: the presence words, then the battery; empty
    // while neither shows.
    static QString statusWords(const MemberPictureSources& sources, qint64 userId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class MemberPictureRoutes;
    struct Rings {
        avatar::Presence reached;
        avatar::Presence online;
    };
    static std::optional<Rings> ringsOf(const MemberPictureSources& sources, qint64 userId);
    static bool hasPostRingOf(qint64 userId);
    static bool hasPostBadgeOf(qint64 userId);
    void load();
    void startLoading();
    void theirPictureChanged();
    void waitFor(std::optional<AvatarImages::Key> key);
    void statusChanged();
    PictureBytes shownBytes() const;
    std::optional<Rings> rings() const;
    bool hasPostRing() const;
    bool hasPostBadge() const;
    bool badgeOpens() const;
    QRectF postBadgeBox() const;
    double postBadgeSize() const;
    std::optional<MemberBattery> battery() const;
    QMargins outside() const;
    void paintFace(QPainter& painter, const QRectF& box);
    void refreshLabel();

    MemberPictureOptions options_;
    MemberPictureSources sources_;
    QPointer<MemberPictureRoutes> routes_;
    PictureBytes copy_;  // their own picture as last taken from the cache
    Timer askAgain_;
    std::optional<AvatarImages::Key> waitingFor_;  // the decode whose end repaints it
    bool loading_ = false;  // asked for since first painted
    bool drewPicture_ = false;
};

}  // namespace velto
