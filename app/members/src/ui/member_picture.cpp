/*
 * Shows one member's avatar and keeps it current. The first paint starts the loading: load() takes
 * what the cache holds and asks for the rest, and the answer comes back through
 * MemberPictureRoutes to theirPictureChanged(), which repaints. Painting picks the bytes, asks
 * AvatarImages for a decode at the drawn size and draws initials until it is ready, when the
 * routes repaint once more. The routes hold plain pointers to avatars, so each avatar has to sign
 * off when it changes member or is destroyed. The static painting and wording methods serve lists
 * that have no widget per row.
 */
#include "members/src/ui/member_picture.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_initials.h"
#include "members/src/ui/battery_badge.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace velto {

namespace {

constexpr double kPostShrink = 1.6;     // post ring widths the picture gives up inside the ring
constexpr double kBadgeOut = 0.2;       // of the post badge's size, past the corner
constexpr double kBatteryOut = 0.12;    // of the radius, up and right of the corner
constexpr double kBatteryFullFrom = 22;  // radius from which the battery badge shows its percent

// A picture whose post badge opens the posts card reads as a button that presses the badge, so a
// screen reader reaches the posts as a mouse does; otherwise it reads as before.
class MemberPictureAccessible : public QAccessibleWidget {
public:
    explicit MemberPictureAccessible(MemberPicture* picture) : QAccessibleWidget(picture) {}

    // Asked afresh on each call, since the badge can come and go while the widget lives.
    QAccessible::Role role() const override { return picture()->opensPosts() ? QAccessible::Button : QAccessibleWidget::role(); }
    QString text(QAccessible::Text t) const override {
        QString said = QAccessibleWidget::text(t);
        if (t != QAccessible::Description || !picture()->opensPosts()) return said;
        const QString posts = QStringLiteral("New post: press to see their posts");
        return said.isEmpty() ? posts : said + QStringLiteral("; ") + posts;
    }
    QStringList actionNames() const override {
        return picture()->opensPosts() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && picture()->opensPosts()) {
            picture()->openPosts();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    MemberPicture* picture() const { return static_cast<MemberPicture*>(widget()); }
};

QAccessibleInterface* pictureAccessible(const QString& className, QObject* object) {
    // Qt offers each factory the class name as the meta object spells it, namespace included, so
    // renaming the class or moving it means changing this string too. Null lets Qt go on to other
    // factories.
    if (className != QLatin1String("velto::MemberPicture") || !object->isWidgetType()) return nullptr;
    return new MemberPictureAccessible(static_cast<MemberPicture*>(object));
}

// Compares the shared data and not the bytes, which costs the same for a picture of any size.
// Equal bytes loaded twice count as different and cost one repaint; two empty ones count as the
// same.
bool sameObject(const PictureBytes& a, const PictureBytes& b) {
    if (!a || !b) return !a && !b;
    return a->isSharedWith(*b);
}

}  // namespace

// Who hears of a picture: a cache's news of one member goes to that member's avatars, and a
// finished decode repaints the avatars waiting for it, so a list of a thousand avatars costs a
// look-up per picture rather than a thousand calls.
class MemberPictureRoutes : public QObject {
public:
    // The routes of the avatars `pictures` feeds; they go with it.
    static MemberPictureRoutes* of(MemberPictures* pictures) {
        static QHash<const MemberPictures*, MemberPictureRoutes*> made;
        if (MemberPictureRoutes* routes = made.value(pictures)) return routes;
        auto* routes = new MemberPictureRoutes(pictures);
        made.insert(pictures, routes);
        // The routes are a child of the cache and die with it. Dropping the entry then keeps a
        // later cache at the same address from being given a dead pointer.
        connect(routes, &QObject::destroyed, [pictures] { made.remove(pictures); });
        return routes;
    }
    void show(qint64 userId, MemberPicture* avatar) { showing_.insert(userId, avatar); }
    void hide(qint64 userId, MemberPicture* avatar) { showing_.remove(userId, avatar); }

    static void wait(AvatarImages::Key key, MemberPicture* avatar) { waiting().insert(key, avatar); }
    static void stopWaiting(AvatarImages::Key key, MemberPicture* avatar) { waiting().remove(key, avatar); }

private:
    explicit MemberPictureRoutes(MemberPictures* pictures) : QObject(pictures) {
        connect(pictures, &MemberPictures::changes, this, [this](qint64 userId) {
            // values() hands out a copy, so the loop does not depend on the table staying
            // unchanged. Several avatars may show one member, hence the multi hash.
            for (MemberPicture* avatar : showing_.values(userId)) avatar->theirPictureChanged();
        });
    }
    static QMultiHash<AvatarImages::Key, MemberPicture*>& waiting() {
        static auto* waiting = [] {
            // Never freed, so an avatar destroyed late can still take itself out.
            auto* made = new QMultiHash<AvatarImages::Key, MemberPicture*>();
            connect(&AvatarImages::instance(), &AvatarImages::ready, &AvatarImages::instance(), [made](AvatarImages::Key key) {
                for (MemberPicture* avatar : made->values(key)) {
                    // Reset directly rather than through waitFor(), as the entries go together
                    // below. Left set, the next paint with this key would think itself still
                    // registered and would miss a later decode.
                    avatar->waitingFor_.reset();
                    avatar->update();
                }
                made->remove(key);
            });
            return made;
        }();
        return *waiting;
    }

    QMultiHash<qint64, MemberPicture*> showing_;
};

namespace {

// Held between 10 and 22: radius 20 gives 11, radius 10 would give 5.5 and gets 10, radius 50
// would give 27.5 and gets 22.
double postBadgeSizeOf(double radius) { return std::clamp(0.55 * radius, 10.0, 22.0); }

QRectF postBadgeBoxOf(const QRectF& square) {
    const double s = postBadgeSizeOf(square.width() / 2);
    // The extra 4 leaves room for the rim around the icon. At radius 20 the size is 11, the disc
    // 15 wide, and its right and bottom edges stand 2.2 past the square.
    const double disc = s + 4;
    const QPointF corner = square.bottomRight() + QPointF(kBadgeOut * s, kBadgeOut * s);
    return QRectF(corner.x() - disc, corner.y() - disc, disc, disc);
}

void paintPostBadgeAt(QPainter& painter, const QRectF& square, const Theme& theme) {
    const QRectF disc = postBadgeBoxOf(square);
    painter.save();
    painter.setPen(QPen(theme.scheme.surface, 2));
    painter.setBrush(theme.scheme.primary);
    // Half of the pen of 2 falls outside its path, so the inset of 1 keeps the rim within the disc
    // that also takes the tap.
    painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    const double icon = 0.7 * postBadgeSizeOf(square.width() / 2);
    VeltoIcons::paint(painter, QRectF(disc.center().x() - icon / 2, disc.center().y() - icon / 2, icon, icon),
                      QStringLiteral("campaign"), theme.scheme.onPrimary);
    painter.restore();
}

void paintBatteryAt(QPainter& painter, const QRectF& square, const MemberBattery& reading, const Theme& theme) {
    const double radius = square.width() / 2;
    const bool compact = radius < kBatteryFullFrom;
    const QSizeF size = battery_badge::sizeOf(reading, compact);
    const double out = kBatteryOut * radius;
    // Anchored at the right edge, so a wider badge grows to the left. outside() makes room by the
    // same figures and has to follow any change here.
    const QPointF topLeft(square.right() + out - size.width(), square.top() - out);
    battery_badge::paint(painter, topLeft, reading, compact, theme);
}

// The picture, inside the dashed post ring when there is one; `scale` shrinks everything sized
// by the radius when the presence rings take the outside.
void paintCoreOf(QPainter& painter, const QRectF& box, double radius, double scale, bool postRing, const Theme& theme,
                 const MemberPicture::FacePainter& face) {
    if (!postRing) {
        face(painter, box);
        return;
    }
    // The radius is that of the whole square even where the box is already smaller, and `scale`
    // makes up for it: with presence rings 2 wide, a square of 40 leaves 36, so the post ring is
    // drawn at 0.9 of its width.
    const double width = avatar::postRingWidth(radius) * scale;
    avatar::paintPostRing(painter, box, width, theme.scheme.primary);
    // Taken off each side: a ring 2 wide insets the face by 3.2, which leaves 33.6 of 40.
    const double inset = kPostShrink * width;
    face(painter, box.adjusted(inset, inset, -inset, -inset));
}

}  // namespace

MemberPictureSources MemberPictureSources::app() {
    MemberPictureSources sources;
    sources.pictures = &MemberPictures::instance();
    sources.chosen = &ChosenPictures::instance();
    sources.presences = &MemberPresences::instance();
    sources.batteries = &MemberBatteries::instance();
    sources.appearOffline = &AppearOffline::instance();
    sources.ownId = [] {
        const VeltoAccount& account = VeltoAccount::instance();
        // 0 stands for signed out; ringsOf() matches only ids above 0, so nobody is then taken for
        // the member.
        return account.signedIn() ? account.account()->userId : qint64(0);
    };
    sources.hiddenFromEveryone = [] { return AppearOffline::instance().everyone(); };
    return sources;
}

MemberPicture::MemberPicture(MemberPictureOptions options, QWidget* parent)
    : MemberPicture(std::move(options), MemberPictureSources::app(), parent) {}

MemberPicture::MemberPicture(MemberPictureOptions options, MemberPictureSources sources, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      sources_(std::move(sources)),
      routes_(MemberPictureRoutes::of(sources_.pictures)) {
    // A function static, so the factory is installed once however many avatars are made.
    static const bool accessibleInstalled = (QAccessible::installFactory(pictureAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    routes_->show(options_.userId, this);
    connect(sources_.chosen, &ChosenPictures::changed, this, [this] {
        // Chosen pictures matter here unless only the member's own picture may show, and showKept
        // wins over theirsOnly.
        if (!options_.theirsOnly || options_.showKept) update();
    });
    if (options_.withStatus) {
        connect(sources_.presences, &MemberPresences::changed, this, &MemberPicture::statusChanged);
        connect(sources_.batteries, &MemberBatteries::changed, this, &MemberPicture::statusChanged);
        // Connected by name because the source is held as a plain QObject; it must have a signal
        // spelt changed() without arguments. The same goes for the posts hook.
        if (sources_.appearOffline) connect(sources_.appearOffline, SIGNAL(changed()), this, SLOT(update()));
        if (hooks.posts) connect(hooks.posts.data(), SIGNAL(changed()), this, SLOT(update()));
        // Tests whether a badge could open the card, not whether one shows now, so that a badge
        // that appears later can be reached by keyboard.
        if (badgeOpens()) setFocusPolicy(Qt::StrongFocus);
    }
    refreshLabel();
}

MemberPicture::~MemberPicture() {
    // Both tables hold this avatar as a plain pointer, so it leaves them before it goes. routes_
    // is null if the cache went first.
    waitFor(std::nullopt);
    if (routes_) routes_->hide(options_.userId, this);
}

void MemberPicture::setUserId(qint64 userId) {
    if (userId == options_.userId) return;
    // Has to come before the id changes, because the entry is found by the old id and would
    // otherwise stay behind.
    if (routes_) routes_->hide(options_.userId, this);
    options_.userId = userId;
    if (routes_) routes_->show(userId, this);
    // Without this the previous member's face would stay until the new one's picture came, as
    // load() keeps the old copy when the cache has none.
    copy_.reset();
    // An avatar not painted yet waits for its first paint, which loads the new id.
    if (loading_) load();
    refreshLabel();
    update();
}

// ---- What is shown

// An avatar built but never painted (far down a list, on a page not open) asks for nothing.
void MemberPicture::startLoading() {
    if (loading_) return;
    loading_ = true;
    load();
    askAgain_ = Timer::periodic(std::chrono::duration_cast<std::chrono::milliseconds>(kAskEvery), [this] { load(); }, this);
}

void MemberPicture::load() {
    const qint64 userId = options_.userId;
    // An empty answer leaves the copy alone, so the periodic ask does not make a shown picture
    // flicker to initials; a removal comes through theirPictureChanged().
    if (PictureBytes now = sources_.pictures->now(userId)) copy_ = std::move(now);
    if (userId > 0 && !sources_.pictures->known(userId)) {
        // The answer arrives through the change stream.
        startTask(QStringLiteral("member picture"), [](QCoro::Task<PictureBytes> asking) -> QCoro::Task<> {
            co_await asking;
        }(sources_.pictures->of(userId)));
    }
}

void MemberPicture::theirPictureChanged() {
    PictureBytes now = sources_.pictures->now(options_.userId);
    // News that leaves the copy as it was costs no repaint.
    if (sameObject(now, copy_)) return;
    copy_ = std::move(now);  // none too: a removed picture turns into initials
    update();
}

void MemberPicture::statusChanged() {
    refreshLabel();
    updateGeometry();  // the battery badge may need more room
    update();
}

PictureBytes MemberPicture::shownBytes() const {
    PictureBytes chosen;
    // With showKept the chosen picture counts even when not in use; with none kept, the member's
    // own copy shows.
    if (options_.showKept) chosen = sources_.chosen->kept(options_.userId);
    else if (!options_.theirsOnly) chosen = sources_.chosen->of(options_.userId);
    return chosen ? chosen : copy_;
}

std::optional<MemberPicture::Rings> MemberPicture::ringsOf(const MemberPictureSources& sources, qint64 userId) {
    // Without a presence source there are no rings at all, not even for the member's own picture.
    if (!sources.presences) return std::nullopt;
    Rings rings{sources.presences->reachedOf(userId), sources.presences->of(userId)};
    // Their own picture shows them here and online, before any presence is known.
    if (!rings.reached && !rings.online && userId > 0 && sources.ownId && userId == sources.ownId()) {
        rings.reached = MemberPresence::now;
        if (!(sources.hiddenFromEveryone && sources.hiddenFromEveryone())) rings.online = MemberPresence::now;
    }
    if (!rings.reached && !rings.online) return std::nullopt;
    return rings;
}

std::optional<MemberPicture::Rings> MemberPicture::rings() const {
    if (!options_.withStatus) return std::nullopt;
    return ringsOf(sources_, options_.userId);
}

// The posts pointer clears itself when the service is destroyed, which turns the ring and the
// badge off with it.
bool MemberPicture::hasPostRingOf(qint64 userId) { return !hooks.posts.isNull() && hooks.ringWhen && hooks.ringWhen(userId); }
bool MemberPicture::hasPostBadgeOf(qint64 userId) { return !hooks.posts.isNull() && hooks.badgeWhen && hooks.badgeWhen(userId); }
bool MemberPicture::hasPostRing() const { return options_.withStatus && hasPostRingOf(options_.userId); }
bool MemberPicture::hasPostBadge() const { return options_.withStatus && hasPostBadgeOf(options_.userId); }
bool MemberPicture::badgeOpens() const { return !hooks.postsCard.isEmpty() && bool(hooks.openCard); }

std::optional<MemberBattery> MemberPicture::battery() const {
    if (!options_.withStatus) return std::nullopt;
    // Read unchecked, so an avatar with status on needs a battery source.
    return sources_.batteries->of(options_.userId);
}

double MemberPicture::postBadgeSize() const { return postBadgeSizeOf(options_.radius); }

// Room for the badges that stand outside the square.
QMargins MemberPicture::outside() const {
    if (!options_.withStatus) return {};
    const double out = kBatteryOut * options_.radius;
    const int up = int(std::ceil(out));
    // Room for the post badge is kept whether or not it shows, so its coming and going does not
    // move the layout. At radius 20 both overhangs (2.4 and 2.2) round up to 3.
    const int badge = int(std::ceil(kBadgeOut * postBadgeSize()));
    // A badge wider than the picture reaches past its left edge.
    int left = 0;
    if (const std::optional<MemberBattery> reading = battery()) {
        const double width = battery_badge::sizeOf(*reading, options_.radius < kBatteryFullFrom).width();
        // A charging compact badge is 25 wide: at radius 6 it needs 25 - 12 - 0.72 = 12.28, so 13
        // pixels on the left; at radius 20 it needs none.
        left = std::max(0, int(std::ceil(width - 2 * options_.radius - out)));
    }
    return QMargins(left, up, std::max(up, badge), badge);
}

QRectF MemberPicture::square() const {
    const QMargins margins = outside();
    return QRectF(margins.left(), margins.top(), 2 * options_.radius, 2 * options_.radius);
}

QSize MemberPicture::sizeHint() const {
    // At radius 20 with no room needed on the left this gives 43 by 46: 3 on the right, 3 above
    // and 3 below the 40.
    const QMargins margins = outside();
    const int side = int(std::ceil(2 * options_.radius));
    return QSize(side + margins.left() + margins.right(), side + margins.top() + margins.bottom());
}

QRectF MemberPicture::postBadgeBox() const { return postBadgeBoxOf(square()); }

void MemberPicture::refreshLabel() {
    const QString name = options_.name.value_or(QString()).trimmed();
    const std::optional<Rings> shown = rings();
    // With rings the presence words take the name's place and the member's name moves to the
    // description, followed by the battery; without rings the name itself is read.
    setAccessibleName(shown ? avatar::presenceLabel(shown->reached, shown->online)
                            : (name.isEmpty() ? QStringLiteral("Member picture") : name));
    QStringList about;
    if (shown && !name.isEmpty()) about << name;
    if (const std::optional<MemberBattery> reading = battery()) about << battery_badge::label(*reading);
    setAccessibleDescription(about.join(QStringLiteral("; ")));
}

// ---- Drawing

void MemberPicture::paintWithStatus(QPainter& painter, const QRectF& square, qint64 userId,
                                    const MemberPictureSources& sources, const Theme& theme, const FacePainter& face) {
    const double radius = square.width() / 2;
    const bool postRing = hasPostRingOf(userId);
    if (const std::optional<Rings> shown = ringsOf(sources, userId)) {
        const double width = avatar::presenceRingWidth(radius);
        // The rings take the outer band of the square and everything else moves inside it, so an
        // avatar keeps its size when presence becomes known.
        const QRectF inner = square.adjusted(width, width, -width, -width);
        paintCoreOf(painter, inner, radius, inner.width() / square.width(), postRing, theme, face);
        avatar::paintPresenceRings(painter, square, width, shown->reached, shown->online);
    } else {
        paintCoreOf(painter, square, radius, 1.0, postRing, theme, face);
    }
    // The badges come last, as they overlap the rings and the picture.
    if (hasPostBadgeOf(userId)) paintPostBadgeAt(painter, square, theme);
    if (sources.batteries)
        if (const std::optional<MemberBattery> reading = sources.batteries->of(userId))
            paintBatteryAt(painter, square, *reading, theme);
}

QString MemberPicture::statusWords(const MemberPictureSources& sources, qint64 userId) {
    QStringList words;
    if (const std::optional<Rings> shown = ringsOf(sources, userId)) words << avatar::presenceLabel(shown->reached, shown->online);
    if (sources.batteries)
        if (const std::optional<MemberBattery> reading = sources.batteries->of(userId)) words << battery_badge::label(*reading);
    return words.join(QStringLiteral("; "));
}

void MemberPicture::paintEvent(QPaintEvent*) {
    // Being painted is the sign that the avatar is seen, so loading hangs on it; later paints
    // return at once.
    startLoading();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = square();
    const auto face = [this](QPainter& on, const QRectF& faceBox) { paintFace(on, faceBox); };
    if (options_.withStatus) {
        paintWithStatus(painter, box, options_.userId, sources_, Theme::of(this), face);
    } else {
        face(painter, box);
    }
}

void MemberPicture::paintFace(QPainter& painter, const QRectF& box) {
    drewPicture_ = false;
    if (const PictureBytes bytes = shownBytes()) {
        // In device pixels and rounded up: a box of 33.6 at a ratio of 1.5 is 50.4, so 51. Another
        // width makes another key, and so a decode of its own.
        const int width = int(std::ceil(box.width() * devicePixelRatioF()));
        // Waiting before asking: a decode may end within the ask.
        waitFor(AvatarImages::keyOf(*bytes, width));
        if (const QImage* image = AvatarImages::instance().image(*bytes, width)) {
            // The picture is in hand, so the registration made above goes; the initials branch
            // below keeps it until the decode ends.
            waitFor(std::nullopt);
            avatar::paintRoundPicture(painter, box, *image);
            drewPicture_ = true;
            return;
        }
    } else {
        waitFor(std::nullopt);
    }
    const qint64 userId = options_.userId;
    // The viewer's colour for the person comes first, then the hue from the id.
    std::optional<QColor> colour = hooks.personColour ? hooks.personColour(userId) : std::nullopt;
    avatar::paintInitialsDisc(painter, box, memberInitials(options_.name),
                              colour.value_or(avatar::discColour(userId, Theme::of(this).isDark())));
}

void MemberPicture::waitFor(std::optional<AvatarImages::Key> key) {
    // waitingFor_ mirrors this avatar's one entry in the waiting table. Returning on the same key
    // keeps repeated paints from adding it again.
    if (key == waitingFor_) return;
    if (waitingFor_) MemberPictureRoutes::stopWaiting(*waitingFor_, this);
    waitingFor_ = key;
    if (key) MemberPictureRoutes::wait(*key, this);
}

// ---- The post badge's tap

void MemberPicture::openPosts() {
    // Checked again here because the screen reader's press and outside callers come in directly;
    // it also ensures that openCard is set.
    if (opensPosts()) hooks.openCard(this, options_.userId, options_.name);
}

void MemberPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (opensPosts() && postBadgeBox().contains(event->position())) {
        openPosts();
        // Accepting keeps the tap from a surrounding widget that handles taps itself; a release
        // elsewhere goes to QWidget, which ignores it and so lets it travel on to the parent.
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MemberPicture::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && opensPosts()) {
        openPosts();
        // A key event arrives accepted, so returning without the base class consumes it; other
        // keys are passed on.
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto
